#include "files/vcf_file.h"

#include "core/failure.h"

#if defined(SNP_HAVE_HTSLIB)

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

#include <htslib/hfile.h>
#include <htslib/hts.h>
#include <htslib/hts_log.h>
#include <htslib/kseq.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>

#include "core/interrupt.h"
#include "files/open_file.h"

namespace snp::files {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// htslib reports faults on stderr as well; ours are the caller's errors.
struct quiet_log {
    enum htsLogLevel saved = hts_get_log_level();
    quiet_log() { hts_set_log_level(HTS_LOG_OFF); }
    ~quiet_log() { hts_set_log_level(saved); }
};

struct hts_closer {
    void operator()(htsFile* f) const { hts_close(f); }
};
struct hdr_closer {
    void operator()(bcf_hdr_t* h) const { bcf_hdr_destroy(h); }
};
struct rec_closer {
    void operator()(bcf1_t* r) const { bcf_destroy(r); }
};
struct idx_closer {
    void operator()(hts_idx_t* i) const { hts_idx_destroy(i); }
};
struct tbx_closer {
    void operator()(tbx_t* t) const { tbx_destroy(t); }
};
struct itr_closer {
    void operator()(hts_itr_t* i) const { hts_itr_destroy(i); }
};
struct free_closer {
    void operator()(void* p) const { std::free(p); }
};

// A name htslib takes as a local file only: "./" in front of a relative
// one, so that it is never read as a URL (or an index named inside it).
std::string local_name(const std::string& path) { return path.empty() || path[0] == '/' ? path : "./" + path; }

// The index beside the file, a regular file of ours, or empty.
std::string index_beside(const std::string& path, std::initializer_list<const char*> extensions) {
    for (const char* ext : extensions) {
        struct stat st;
        const std::string name = path + ext;
        if (::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return name;
    }
    return {};
}

int contig_id(void* hdr, const char* name) {
    return bcf_hdr_name2id(static_cast<const bcf_hdr_t*>(hdr), name);
}

}  // namespace

struct vcf_reader::state {
    quiet_log quiet;
    std::string path;
    std::unique_ptr<htsFile, hts_closer> file;
    std::unique_ptr<bcf_hdr_t, hdr_closer> hdr;
    std::unique_ptr<bcf1_t, rec_closer> rec;
    bool is_bcf = false;
    bool bgzf = false;
    // htslib's buffers for the FORMAT values, grown by htslib itself.
    int32_t* gt = nullptr;
    int n_gt = 0;
    float* ds = nullptr;
    int n_ds = 0;
    kstring_t line = {0, 0, nullptr};
    interrupt_pacer pacer;

    ~state() {
        std::free(gt);
        std::free(ds);
        std::free(line.s);
    }

    void raise_here(failure code) const {
        char where[64];
        const char* chrom = bcf_hdr_id2name(hdr.get(), rec->rid);
        std::snprintf(where, sizeof where, "%.40s:%" PRId64, chrom ? chrom : "?",
                      static_cast<int64_t>(rec->pos) + 1);
        raise_at(code, where);
    }

    // The values of the current record at the chosen samples, nS of them.
    void decode(const int32_t* samples, int32_t nS, vcf_field field, double* out) {
        if (rec->n_allele > 2) raise_here(failure::multi_allelic);
        const int32_t all = bcf_hdr_nsamples(hdr.get());
        if (field == vcf_field::gt) {
            const int n = bcf_get_genotypes(hdr.get(), rec.get(), &gt, &n_gt);
            if (n <= 0 || all == 0 || n % all != 0) raise_here(failure::no_gt_field);
            const int32_t ploidy = n / all;
            for (int32_t i = 0; i < nS; ++i) {
                const int32_t* g = gt + static_cast<size_t>(samples[i]) * static_cast<size_t>(ploidy);
                double count = 0;
                int32_t k = 0;
                bool missing = false;
                for (; k < ploidy && g[k] != bcf_int32_vector_end; ++k) {
                    if (g[k] == bcf_int32_missing || bcf_gt_is_missing(g[k])) missing = true;
                    else if (bcf_gt_allele(g[k]) != 0) count += 1;
                }
                out[i] = missing || k == 0 ? kNaN : count;
            }
        } else {
            const int n = bcf_get_format_float(hdr.get(), rec.get(), "DS", &ds, &n_ds);
            if (n <= 0 || all == 0 || n % all != 0) raise_here(failure::no_ds_field);
            const int32_t per = n / all;
            for (int32_t i = 0; i < nS; ++i) {
                const float f = ds[static_cast<size_t>(samples[i]) * static_cast<size_t>(per)];
                out[i] = bcf_float_is_missing(f) || bcf_float_is_vector_end(f) ? kNaN : static_cast<double>(f);
            }
        }
    }

    // Next record of the file: true with it in rec (parsed only when parse
    // is set; a skipped VCF line is not parsed at all), false at the end.
    bool next(bool parse) {
        pacer.add(static_cast<int64_t>(line.l) + 8 * int64_t{bcf_hdr_nsamples(hdr.get())} + 64);
        if (!is_bcf && !parse) {
            const int r = hts_getline(file.get(), KS_SEP_LINE, &line);
            if (r >= 0) return true;
            if (r == -1) return false;
            raise(failure::vcf_unreadable);
        }
        if (!is_bcf) {
            const int r = hts_getline(file.get(), KS_SEP_LINE, &line);
            if (r == -1) return false;
            if (r < 0 || vcf_parse(&line, hdr.get(), rec.get()) < 0) raise(failure::vcf_unreadable);
        } else {
            const int r = bcf_read(file.get(), hdr.get(), rec.get());
            if (r == -1) return false;
            if (r < 0) raise(failure::vcf_unreadable);
        }
        if (rec->errcode) raise(failure::vcf_unreadable);
        return true;
    }
};

bool vcf_supported() { return true; }

vcf_reader::vcf_reader(const char* path) : s_(std::make_unique<state>()) {
    state& s = *s_;
    // Opened as every reader here opens: never waiting on a FIFO, and only
    // a regular file.
    opened_file f;
    if (!open_without_waiting(path, open_mode::read, f)) raise(failure::cannot_open);
    // The descriptor is ours until htslib takes it.
    struct fd_guard {
        int fd;
        ~fd_guard() {
            if (fd >= 0) ::close(fd);
        }
    } guard{f.fd};
    if (!f.regular) raise(failure::cannot_open);
    s.path = local_name(f.path);
    hFILE* h = hdopen(f.fd, "r");
    if (!h) raise(failure::cannot_open);
    guard.fd = -1;
    s.file.reset(hts_hopen(h, s.path.c_str(), "r"));
    if (!s.file) {
        hclose_abruptly(h);
        raise(failure::vcf_unreadable);
    }
    const htsFormat* format = hts_get_format(s.file.get());
    if (format->format != vcf && format->format != bcf) raise(failure::vcf_unreadable);
    s.is_bcf = format->format == bcf;
    s.bgzf = format->compression == bgzf;
    s.hdr.reset(bcf_hdr_read(s.file.get()));
    if (!s.hdr) raise(failure::vcf_unreadable);
    s.rec.reset(bcf_init());
    if (!s.rec) raise(failure::out_of_memory);
}

vcf_reader::~vcf_reader() = default;

int32_t vcf_reader::samples() const { return bcf_hdr_nsamples(s_->hdr.get()); }

const char* vcf_reader::sample_name(int32_t i) const { return s_->hdr->samples[i]; }

void vcf_reader::read_numbered(const int32_t* samples, int32_t nS, const int32_t* records, int32_t nRec,
                               vcf_field field, double* out) {
    state& s = *s_;
    // (record number, result column) in file order.
    std::vector<std::pair<int32_t, int32_t>> wanted(static_cast<size_t>(nRec));
    for (int32_t m = 0; m < nRec; ++m) wanted[static_cast<size_t>(m)] = {records[m], m};
    std::sort(wanted.begin(), wanted.end());
    check_interrupt();
    const size_t n = static_cast<size_t>(nS);
    int32_t number = 0;
    for (size_t w = 0; w < wanted.size();) {
        const bool parse = wanted[w].first == number;
        if (!s.next(parse)) raise(failure::record_index_out_of_range);
        if (!parse) {
            ++number;
            continue;
        }
        double* first = out + n * static_cast<size_t>(wanted[w].second);
        s.decode(samples, nS, field, first);
        for (++w; w < wanted.size() && wanted[w].first == number; ++w)
            std::memcpy(out + n * static_cast<size_t>(wanted[w].second), first, n * sizeof(double));
        ++number;
    }
}

int32_t vcf_reader::read_region(const char* region, const int32_t* samples, int32_t nS, vcf_field field,
                                std::vector<double>& out) {
    state& s = *s_;
    check_interrupt();
    int32_t count = 0;
    auto take = [&] {
        if (count == INT32_MAX) raise(failure::too_large);
        out.resize(out.size() + static_cast<size_t>(nS));
        s.decode(samples, nS, field, out.data() + out.size() - static_cast<size_t>(nS));
        ++count;
    };
    if (!s.bgzf) {
        // A plain (or plainly gzipped) VCF has no index: scan it.
        int tid = -1;
        hts_pos_t beg = 0, end = 0;
        if (!hts_parse_region(region, &tid, &beg, &end, contig_id, s.hdr.get(), HTS_PARSE_THOUSANDS_SEP))
            raise(failure::region_not_found);
        while (s.next(true)) {
            if (s.rec->rid != tid) continue;
            const hts_pos_t from = s.rec->pos, to = s.rec->pos + std::max<hts_pos_t>(s.rec->rlen, 1);
            if (from < end && to > beg) take();
        }
        return count;
    }
    if (s.is_bcf) {
        const std::string csi = index_beside(s.path, {".csi"});
        if (csi.empty()) raise(failure::region_needs_index);
        std::unique_ptr<hts_idx_t, idx_closer> idx(bcf_index_load2(s.path.c_str(), csi.c_str()));
        if (!idx) raise(failure::region_needs_index);
        std::unique_ptr<hts_itr_t, itr_closer> itr(bcf_itr_querys(idx.get(), s.hdr.get(), region));
        if (!itr) raise(failure::region_not_found);
        int r;
        while ((r = bcf_itr_next(s.file.get(), itr.get(), s.rec.get())) >= 0) {
            s.pacer.add(8 * int64_t{bcf_hdr_nsamples(s.hdr.get())} + 64);
            if (s.rec->errcode) raise(failure::vcf_unreadable);
            take();
        }
        if (r < -1) raise(failure::vcf_unreadable);
        return count;
    }
    const std::string tbi = index_beside(s.path, {".tbi", ".csi"});
    if (tbi.empty()) raise(failure::region_needs_index);
    std::unique_ptr<tbx_t, tbx_closer> tbx(tbx_index_load2(s.path.c_str(), tbi.c_str()));
    if (!tbx) raise(failure::region_needs_index);
    std::unique_ptr<hts_itr_t, itr_closer> itr(tbx_itr_querys(tbx.get(), region));
    if (!itr) raise(failure::region_not_found);
    int r;
    while ((r = tbx_itr_next(s.file.get(), tbx.get(), itr.get(), &s.line)) >= 0) {
        s.pacer.add(static_cast<int64_t>(s.line.l) + 64);
        if (vcf_parse(&s.line, s.hdr.get(), s.rec.get()) < 0 || s.rec->errcode) raise(failure::vcf_unreadable);
        take();
    }
    if (r < -1) raise(failure::vcf_unreadable);
    return count;
}

}  // namespace snp::files

#else  // built without htslib

namespace snp::files {

struct vcf_reader::state {};

bool vcf_supported() { return false; }
vcf_reader::vcf_reader(const char*) { raise(failure::no_htslib); }
vcf_reader::~vcf_reader() = default;
int32_t vcf_reader::samples() const { return 0; }
const char* vcf_reader::sample_name(int32_t) const { return ""; }
void vcf_reader::read_numbered(const int32_t*, int32_t, const int32_t*, int32_t, vcf_field, double*) {}
int32_t vcf_reader::read_region(const char*, const int32_t*, int32_t, vcf_field, std::vector<double>&) {
    return 0;
}

}  // namespace snp::files

#endif
