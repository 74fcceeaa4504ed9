// Stand-in host: arrays, struct fields, strings, errors and console for C++
// tests. Strict where the real hosts are loose (reading doubles from a
// non-double array, a field of a non-struct or of a missing element, the
// scalar of an empty array): such a call raises a host error here, so a test
// sees the module's mistake instead of garbage.
#include <dirent.h>
#include <malloc.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "mex/stand_in/harness.h"

#if defined(__SANITIZE_ADDRESS__)
#define STAND_IN_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define STAND_IN_ASAN 1
#endif
#endif
#if defined(STAND_IN_ASAN)
// The sanitizer runtime's own count of bytes in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

struct mxArray_stand_in {
    mxClassID cls = mxDOUBLE_CLASS;
    bool is_complex = false;
    bool is_sparse = false;
    std::vector<mwSize> dims;
    void* data = nullptr;  // exactly the element bytes, so ASan sees overreads
    void* imag = nullptr;
    std::vector<std::string> field_names;
    std::vector<mxArray*> fields;  // element-major: element e, field f at e*nf+f
    std::vector<mxArray*> cells;
    std::string class_name;  // of an object (mxOBJECT_CLASS): "string"
    // Tracking: every top-level array is on one list with its creation serial.
    mxArray_stand_in* prev = nullptr;
    mxArray_stand_in* next = nullptr;
    unsigned long long serial = 0;
    bool owned_by_parent = false;
};

namespace {

using stand_in::HostError;

mxArray_stand_in* g_live_head = nullptr;
long g_live_count = 0;
unsigned long long g_serial = 1;
long g_fail_after = -1;
std::string& console_text() {
    static std::string s = [] {
        std::string t;
        t.reserve(1 << 16);
        return t;
    }();
    return s;
}

// Warnings of the running call, in fixed buffers (the heap count must not
// see them).
struct RecordedWarning {
    char id[128];
    char message[1024];
};
constexpr int kMaxWarnings = 16;
RecordedWarning g_warnings[kMaxWarnings];
int g_warning_count = 0;
bool g_warnings_as_errors = false;

// mxMalloc blocks carry a header on the same kind of list.
struct alignas(16) BlockHeader {
    BlockHeader* prev;
    BlockHeader* next;
    unsigned long long serial;
};
BlockHeader* g_block_head = nullptr;

[[noreturn]] void raise(const char* id, const char* text) {
    HostError e;
    std::snprintf(e.id, sizeof e.id, "%s", id);
    std::snprintf(e.message, sizeof e.message, "%s", text);
    throw e;
}

#if defined(STAND_IN_MODEL_MATLAB)
stand_in::host_model g_model = stand_in::host_model::matlab;
#else
stand_in::host_model g_model = stand_in::host_model::octave;
#endif
bool matlab() { return g_model == stand_in::host_model::matlab; }

long long heap_in_use();
int open_descriptors();

// The heap the host itself takes and gives back during a call (arrays,
// mxMalloc blocks), so that what the module holds can be told apart.
bool g_in_call = false;
long long g_call_heap_start = 0;
int g_call_fds_start = 0;
long long g_host_heap = 0;
bool g_host_oom = false;
long long g_held_heap = 0;
int g_held_files = 0;

int g_host_depth = 0;
long long g_host_scope_start = 0;  // the heap when the outermost scope began
struct host_heap_scope {
    // The outermost scope counts (a creator calls make, which has its own).
    bool counts = g_in_call && g_host_depth++ == 0;
    long long before = counts ? (g_host_scope_start = heap_in_use()) : 0;
    ~host_heap_scope() {
        if (g_in_call) --g_host_depth;
        if (counts) g_host_heap += heap_in_use() - before;
    }
};

// The host's own out of memory: what the module holds now is what a
// longjmp out of here would lose.
[[noreturn]] void host_out_of_memory() {
    if (g_in_call) {
        g_host_oom = true;
        // Inside a host call, what it took so far is the host's.
        const long long now = g_host_depth > 0 ? g_host_scope_start : heap_in_use();
        g_held_heap = now - g_call_heap_start - g_host_heap;
        g_held_files = open_descriptors() - g_call_fds_start;
    }
    if (matlab()) raise("MATLAB:nomem", "Out of memory.");
    raise("standIn:outOfMemory", "Out of memory (stand-in host)");
}

long g_action_after = -1;
std::function<void()> g_action;

void count_allocation() {
    if (g_action_after == 0) {
        g_action_after = -1;
        std::function<void()> action = std::move(g_action);
        g_action = nullptr;
        action();
    } else if (g_action_after > 0) {
        --g_action_after;
    }
    if (g_fail_after < 0) return;
    if (g_fail_after == 0) {
        g_fail_after = -1;
        host_out_of_memory();
    }
    --g_fail_after;
}

size_t element_size(mxClassID c) {
    switch (c) {
        case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
        case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
        case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
        case mxINT8_CLASS: case mxUINT8_CLASS: case mxLOGICAL_CLASS: return 1;
        default: return 0;
    }
}

size_t count_of(const std::vector<mwSize>& d) {
    size_t n = 1;
    for (mwSize v : d) n *= v;
    return n;
}

void link(mxArray* a) {
    a->serial = g_serial++;
    a->next = g_live_head;
    if (g_live_head) g_live_head->prev = a;
    g_live_head = a;
    ++g_live_count;
}

void unlink(mxArray* a) {
    if (a->prev) a->prev->next = a->next; else g_live_head = a->next;
    if (a->next) a->next->prev = a->prev;
    a->prev = a->next = nullptr;
    --g_live_count;
}

mxArray* make(mxClassID cls, const std::vector<mwSize>& dims_in, bool cplx) {
    count_allocation();
    host_heap_scope host;
    // Running out of memory here is the host's own error, as in a real
    // host, and leaves nothing behind.
    std::unique_ptr<mxArray_stand_in> a;
    try {
        a.reset(new mxArray_stand_in);
        a->cls = cls;
        a->dims = dims_in;
        while (a->dims.size() < 2) a->dims.push_back(1);
        while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
        a->is_complex = cplx;
        size_t bytes = count_of(a->dims) * element_size(cls);
        if (element_size(cls) > 0) {
            a->data = std::calloc(bytes ? bytes : 1, 1);
            if (!a->data) throw std::bad_alloc();
            if (cplx) {
                a->imag = std::calloc(bytes ? bytes : 1, 1);
                if (!a->imag) throw std::bad_alloc();
            }
        }
    } catch (const std::bad_alloc&) {
        if (a) {
            std::free(a->data);
            std::free(a->imag);
        }
        a.reset();
        host_out_of_memory();
    }
    link(a.get());
    return a.release();
}

void destroy(mxArray* a) {
    if (!a) return;
    host_heap_scope host;
    for (mxArray* f : a->fields) destroy(f);
    for (mxArray* c : a->cells) destroy(c);
    std::free(a->data);
    std::free(a->imag);
    unlink(a);
    delete a;
}

int open_descriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

long long heap_in_use() {
#if defined(STAND_IN_ASAN)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    struct mallinfo2 mi = mallinfo2();
    return static_cast<long long>(mi.uordblks + mi.hblkhd);
#endif
}

// UTF-8 to UTF-16 units; a byte that starts no valid sequence stands for
// itself.
std::u16string utf16_of(const std::string& s) {
    std::u16string u;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c & 0xe0) == 0xc0 ? 2 : (c & 0xf0) == 0xe0 ? 3 : (c & 0xf8) == 0xf0 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1f) : len == 3 ? (c & 0x0f) : (c & 0x07);
        for (int k = 1; k < len; ++k) {
            if (i + static_cast<size_t>(k) >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xc0) != 0x80) {
                len = 0;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        }
        if (len == 0) {
            u.push_back(c);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            u.push_back(static_cast<char16_t>(0xd800 + (cp >> 10)));
            u.push_back(static_cast<char16_t>(0xdc00 + (cp & 0x3ff)));
        } else {
            u.push_back(static_cast<char16_t>(cp));
        }
        i += static_cast<size_t>(len);
    }
    return u;
}

// UTF-16 units to UTF-8, a NUL unit kept as a NUL byte.
std::string utf8_of(const char16_t* u, size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = u[i];
        if (cp >= 0xd800 && cp < 0xdc00 && i + 1 < n && u[i + 1] >= 0xdc00 && u[i + 1] < 0xe000)
            cp = 0x10000 + ((cp - 0xd800) << 10) + (u[++i] - 0xdc00);
        if (cp < 0x80) {
            s.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            s.push_back(static_cast<char>(0xc0 | (cp >> 6)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            s.push_back(static_cast<char>(0xe0 | (cp >> 12)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        } else {
            s.push_back(static_cast<char>(0xf0 | (cp >> 18)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
            s.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
            s.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
        }
    }
    return s;
}

// The characters of s as this host stores them.
std::u16string units_of(const std::string& s) {
    if (matlab()) return utf16_of(s);
    std::u16string u;
    for (char c : s) u.push_back(static_cast<unsigned char>(c));
    return u;
}

}  // namespace

namespace stand_in {
bool heap_counted() {
    // Under valgrind (and any other malloc replacement) mallinfo2 sees
    // nothing; the replacement then does the leak checking itself.
    static const bool counted = [] {
        long long before = heap_in_use();
        void* volatile p = std::malloc(4096);
        long long during = heap_in_use();
        std::free(p);
        return during - before >= 4096;
    }();
    return counted;
}
}  // namespace stand_in

extern "C" {

double* mxGetPr(const mxArray* a) {
    if (a->cls != mxDOUBLE_CLASS || a->is_sparse)
        raise("standIn:getPrClass", "mxGetPr on an array that is not full double");
    if (matlab() && a->is_complex)
        raise("standIn:getPrComplex", "mxGetPr on a complex array (interleaved complex API)");
    if (matlab() && count_of(a->dims) == 0) return nullptr;
    return static_cast<double*>(a->data);
}

void* mxGetData(const mxArray* a) {
    if (matlab() && count_of(a->dims) == 0) return nullptr;
    return a->data;
}

mxChar* mxGetChars(const mxArray* a) {
    if (a->cls != mxCHAR_CLASS) return nullptr;
    if (matlab() && count_of(a->dims) == 0) return nullptr;
    return static_cast<mxChar*>(a->data);
}

size_t mxGetM(const mxArray* a) { return a->dims[0]; }

size_t mxGetN(const mxArray* a) {
    size_t n = 1;
    for (size_t i = 1; i < a->dims.size(); ++i) n *= a->dims[i];
    return n;
}

size_t mxGetNumberOfElements(const mxArray* a) { return count_of(a->dims); }
mwSize mxGetNumberOfDimensions(const mxArray* a) { return a->dims.size(); }
const mwSize* mxGetDimensions(const mxArray* a) { return a->dims.data(); }

double mxGetScalar(const mxArray* a) {
    if (count_of(a->dims) == 0 || !a->data)
        raise("standIn:emptyScalar", "mxGetScalar on an empty array");
    switch (a->cls) {
        case mxDOUBLE_CLASS: return *static_cast<double*>(a->data);
        case mxSINGLE_CLASS: return *static_cast<float*>(a->data);
        case mxINT8_CLASS: return *static_cast<int8_t*>(a->data);
        case mxUINT8_CLASS: return *static_cast<uint8_t*>(a->data);
        case mxINT16_CLASS: return *static_cast<int16_t*>(a->data);
        case mxUINT16_CLASS: return *static_cast<uint16_t*>(a->data);
        case mxINT32_CLASS: return *static_cast<int32_t*>(a->data);
        case mxUINT32_CLASS: return *static_cast<uint32_t*>(a->data);
        case mxINT64_CLASS: return static_cast<double>(*static_cast<int64_t*>(a->data));
        case mxUINT64_CLASS: return static_cast<double>(*static_cast<uint64_t*>(a->data));
        case mxLOGICAL_CLASS: return *static_cast<uint8_t*>(a->data);
        case mxCHAR_CLASS: return *static_cast<uint16_t*>(a->data);
        default: raise("standIn:scalarClass", "mxGetScalar on a non-numeric array");
    }
}

mxArray* mxGetField(const mxArray* a, mwIndex index, const char* name) {
    if (a->cls != mxSTRUCT_CLASS)
        raise("standIn:notStruct", "mxGetField on an array that is not a struct");
    if (index >= count_of(a->dims))
        raise("standIn:fieldIndex", "mxGetField beyond the struct's elements");
    size_t nf = a->field_names.size();
    for (size_t f = 0; f < nf; ++f)
        if (a->field_names[f] == name) return a->fields[index * nf + f];
    return nullptr;
}

int mxGetNumberOfFields(const mxArray* a) {
    return a->cls == mxSTRUCT_CLASS ? static_cast<int>(a->field_names.size()) : 0;
}

mxClassID mxGetClassID(const mxArray* a) { return a->cls; }

// Octave: each character is a byte. MATLAB (R2022a on): UTF-8, so that a
// character may take up to four bytes; a NUL stays in the copy.
char* mxArrayToString(const mxArray* a) {
    if (a->cls != mxCHAR_CLASS) return nullptr;
    size_t n = count_of(a->dims);
    const char16_t* c = static_cast<const char16_t*>(a->data);
    if (matlab()) return mxArrayToUTF8String(a);
    char* s = static_cast<char*>(mxMalloc(n + 1));
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(c[i]);
    s[n] = '\0';
    return s;
}

char* mxArrayToUTF8String(const mxArray* a) {
    host_heap_scope host;
    if (a->cls != mxCHAR_CLASS) return nullptr;
    if (!matlab()) return mxArrayToString(a);
    const std::string text = utf8_of(static_cast<const char16_t*>(a->data), count_of(a->dims));
    char* s = static_cast<char*>(mxMalloc(text.size() + 1));
    std::memcpy(s, text.data(), text.size());
    s[text.size()] = '\0';
    return s;
}

bool mxIsDouble(const mxArray* a) { return a->cls == mxDOUBLE_CLASS; }
bool mxIsSingle(const mxArray* a) { return a->cls == mxSINGLE_CLASS; }
bool mxIsComplex(const mxArray* a) { return a->is_complex; }
bool mxIsSparse(const mxArray* a) { return a->is_sparse; }
bool mxIsStruct(const mxArray* a) { return a->cls == mxSTRUCT_CLASS; }
bool mxIsChar(const mxArray* a) { return a->cls == mxCHAR_CLASS; }
bool mxIsUint8(const mxArray* a) { return a->cls == mxUINT8_CLASS; }
bool mxIsInt32(const mxArray* a) { return a->cls == mxINT32_CLASS; }
bool mxIsLogical(const mxArray* a) { return a->cls == mxLOGICAL_CLASS; }
bool mxIsCell(const mxArray* a) { return a->cls == mxCELL_CLASS; }
bool mxIsNumeric(const mxArray* a) {
    return a->cls >= mxDOUBLE_CLASS && a->cls <= mxUINT64_CLASS;
}
bool mxIsEmpty(const mxArray* a) { return count_of(a->dims) == 0; }

bool mxIsClass(const mxArray* a, const char* name) {
    static const char* const names[] = {"unknown", "cell",   "struct", "logical",  "char",
                                        "void",    "double", "single", "int8",     "uint8",
                                        "int16",   "uint16", "int32",  "uint32",   "int64",
                                        "uint64",  "function_handle", "opaque", ""};
    if (a->cls == mxOBJECT_CLASS) return a->class_name == name;
    return std::strcmp(names[a->cls], name) == 0;
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity c) {
    host_heap_scope host;
    return make(mxDOUBLE_CLASS, {m, n}, c == mxCOMPLEX);
}

mxArray* mxCreateDoubleScalar(double v) {
    host_heap_scope host;
    mxArray* a = make(mxDOUBLE_CLASS, {1, 1}, false);
    *static_cast<double*>(a->data) = v;
    return a;
}

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID cls, mxComplexity c) {
    host_heap_scope host;
    return make(cls, {m, n}, c == mxCOMPLEX);
}

mxArray* mxCreateNumericArray(mwSize ndim, const mwSize* dims, mxClassID cls, mxComplexity c) {
    host_heap_scope host;
    return make(cls, std::vector<mwSize>(dims, dims + ndim), c == mxCOMPLEX);
}

mxArray* mxCreateLogicalMatrix(mwSize m, mwSize n) {
    host_heap_scope host;
    return make(mxLOGICAL_CLASS, {m, n}, false);
}

mxArray* mxCreateString(const char* s) {
    host_heap_scope host;
    const std::u16string u = units_of(s);
    const size_t n = u.size();
    mxArray* a = make(mxCHAR_CLASS, {n ? 1u : 0u, n}, false);
    if (n) std::memcpy(a->data, u.data(), n * sizeof(char16_t));
    return a;
}

mxArray* mxCreateStructMatrix(mwSize m, mwSize n, int nfields, const char** names) {
    mxArray* a = make(mxSTRUCT_CLASS, {m, n}, false);
    for (int f = 0; f < nfields; ++f) a->field_names.emplace_back(names[f]);
    a->fields.assign(m * n * static_cast<size_t>(nfields), nullptr);
    return a;
}

mxArray* mxCreateCellMatrix(mwSize m, mwSize n) {
    mxArray* a = make(mxCELL_CLASS, {m, n}, false);
    a->cells.assign(m * n, nullptr);
    return a;
}

mxArray* mxCreateSparse(mwSize m, mwSize n, mwSize, mxComplexity c) {
    // Only the flag matters to the modules: they must refuse it unread.
    mxArray* a = make(mxDOUBLE_CLASS, {m, n}, c == mxCOMPLEX);
    a->is_sparse = true;
    return a;
}

void mxSetField(mxArray* a, mwIndex index, const char* name, mxArray* value) {
    size_t nf = a->field_names.size();
    for (size_t f = 0; f < nf; ++f) {
        if (a->field_names[f] == name) {
            mxArray*& slot = a->fields[index * nf + f];
            destroy(slot);
            slot = value;
            if (value) value->owned_by_parent = true;
            return;
        }
    }
    raise("standIn:noField", "mxSetField on a field the struct lacks");
}

void mxSetCell(mxArray* a, mwIndex index, mxArray* value) {
    if (a->cls != mxCELL_CLASS || index >= a->cells.size()) raise("standIn:noCell", "mxSetCell outside the cell array");
    mxArray*& slot = a->cells[index];
    destroy(slot);
    slot = value;
    if (value) value->owned_by_parent = true;
}

mxArray* mxGetCell(const mxArray* a, mwIndex index) {
    if (a->cls != mxCELL_CLASS || index >= a->cells.size()) raise("standIn:noCell", "mxGetCell outside the cell array");
    return a->cells[index];
}

void mxDestroyArray(mxArray* a) { destroy(a); }

void* mxMalloc(size_t n) {
    count_allocation();
    host_heap_scope host;
    auto* h = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + n));
    if (!h) host_out_of_memory();
    h->serial = g_serial++;
    h->prev = nullptr;
    h->next = g_block_head;
    if (g_block_head) g_block_head->prev = h;
    g_block_head = h;
    return h + 1;
}

void* mxCalloc(size_t n, size_t size) {
    void* p = mxMalloc(n * size);
    std::memset(p, 0, n * size);
    return p;
}

void mxFree(void* p) {
    if (!p) return;
    host_heap_scope host;
    BlockHeader* h = static_cast<BlockHeader*>(p) - 1;
    if (h->prev) h->prev->next = h->next; else g_block_head = h->next;
    if (h->next) h->next->prev = h->prev;
    std::free(h);
}

void mexErrMsgTxt(const char* msg) { raise("", msg); }

void mexErrMsgIdAndTxt(const char* id, const char* fmt, ...) {
    HostError e;
    std::snprintf(e.id, sizeof e.id, "%s", id);
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(e.message, sizeof e.message, fmt, ap);
    va_end(ap);
    throw e;
}

void mexWarnMsgIdAndTxt(const char* id, const char* fmt, ...) {
    char text[sizeof(HostError::message)];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (g_warnings_as_errors) raise(id, text);
    if (g_warning_count == kMaxWarnings) return;
    RecordedWarning& w = g_warnings[g_warning_count++];
    std::snprintf(w.id, sizeof w.id, "%s", id);
    std::snprintf(w.message, sizeof w.message, "%s", text);
}

int mexPrintf(const char* fmt, ...) {
    char buf[4096];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    console_text().append(buf);
    return n;
}

}  // extern "C"

namespace stand_in {

namespace {
Outcome call_once(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs);
}

long long g_interrupt_polls = -1;  // looks left before an interrupt shows; <0: none

int g_interrupt_clears = 0;

void interrupt_after(long long polls) { g_interrupt_polls = polls; }

bool set_interrupt_pending(bool pending) {
    const bool was = g_interrupt_polls == 0;
    if (pending) {
        g_interrupt_polls = 0;
    } else {
        if (g_interrupt_polls == 0) ++g_interrupt_clears;
        g_interrupt_polls = -1;
    }
    return was;
}

int interrupt_clears() { return g_interrupt_clears; }

Outcome call(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs) {
    const long long armed = g_interrupt_polls;
    g_interrupt_clears = 0;
    Outcome o = call_once(entry, nlhs, inputs);
    // The heap count is process-wide: another thread (a fuzzer's monitor)
    // or a one-time runtime allocation can land in the window. A module's
    // own leak repeats, so a failed call that seems to leak is measured again,
    // on the calling thread alone: the C library allocates and frees the
    // bookkeeping of threads it starts (and of threads it reaped earlier) at
    // times of its own, inside the window.
    if (o.failed && o.heap_leaked != 0) {
        const char* set = std::getenv("SNP_THREADS");
        const std::string old = set ? set : "";
        setenv("SNP_THREADS", "1", 1);
        for (int again = 0; again < 3 && o.failed && o.heap_leaked != 0; ++again) {
            g_interrupt_polls = armed;
            g_interrupt_clears = 0;
            o = call_once(entry, nlhs, inputs);
        }
        if (set) setenv("SNP_THREADS", old.c_str(), 1);
        else unsetenv("SNP_THREADS");
    }
    g_interrupt_polls = -1;
    return o;
}

namespace {
Outcome call_once(Entry entry, int nlhs, const std::vector<const mxArray*>& inputs) {
    // The C++ runtime allocates for good on its first throw; take that
    // before any measurement.
    static const bool warmed = [] {
        try {
            raise("standIn:warmUp", "");
        } catch (const HostError&) {
        }
        return true;
    }();
    (void)warmed;
    Outcome o;
    o.identifier.reserve(sizeof(HostError::id));
    o.message.reserve(sizeof(HostError::message));
    size_t nslots = static_cast<size_t>(std::max(nlhs, 1));
    // An exact heap block, so a write past the last slot is an ASan error.
    std::unique_ptr<mxArray*[]> slots(new mxArray*[nslots]());
    o.out.resize(nslots);
    std::vector<const mxArray*> in(inputs);

    const int fds_before = open_descriptors();
    const unsigned long long first = g_serial;
    const long long heap_before = heap_in_use();
    bool failed = false;
    HostError err;
    g_host_oom = false;
    g_host_heap = 0;
    g_call_fds_start = fds_before;
    g_call_heap_start = heap_in_use();
    g_in_call = true;
    g_warning_count = 0;
    try {
        entry(nlhs, slots.get(), static_cast<int>(in.size()), in.data());
    } catch (const HostError& e) {
        err = e;
        failed = true;
    }
    g_in_call = false;
    g_host_depth = 0;
    o.host_out_of_memory = g_host_oom;
    o.heap_held_at_host_error = g_held_heap;
    o.files_open_at_host_error = g_held_files;
    g_warnings_as_errors = false;

    // Blocks from mxMalloc: a host frees them at the end of the call; count
    // the ones the module left, then free them.
    for (BlockHeader* h = g_block_head; h;) {
        BlockHeader* next = h->next;
        if (h->serial >= first) {
            ++o.blocks_leaked;
            mxFree(h + 1);
        }
        h = next;
    }

    auto in_slot = [&](mxArray* a) {
        for (size_t i = 0; i < nslots; ++i)
            if (slots[i] == a) return true;
        return false;
    };
    {
        // Collect first: destroying a parent also destroys its children.
        std::vector<mxArray*> created;
        for (mxArray* a = g_live_head; a; a = a->next)
            if (a->serial >= first && !a->owned_by_parent) created.push_back(a);
        for (mxArray* a : created) {
            if (failed || !in_slot(a)) {
                if (!failed) ++o.stray_arrays;
                destroy(a);
            }
        }
    }

    if (failed) {
        o.failed = true;
        o.identifier.assign(err.id);
        o.message.assign(err.message);
        o.heap_leaked = heap_in_use() - heap_before;
    } else {
        for (size_t i = 0; i < nslots; ++i) o.out[i].reset(slots[i]);
    }
    o.files_leaked = open_descriptors() - fds_before;
    for (int k = 0; k < g_warning_count; ++k)
        o.warnings.push_back(Warning{g_warnings[k].id, g_warnings[k].message});
    return o;
}
}  // namespace

Array real_nd(const std::vector<mwSize>& d, const std::vector<double>& values) {
    Array a(make(mxDOUBLE_CLASS, d, false));
    size_t n = count_of(a->dims);
    double* p = static_cast<double*>(a->data);
    for (size_t i = 0; i < n && i < values.size(); ++i) p[i] = values[i];
    return a;
}

Array real(mwSize m, mwSize n, const std::vector<double>& values) {
    return real_nd({m, n}, values);
}
Array scalar(double v) { return real(1, 1, {v}); }
Array row(const std::vector<double>& v) { return real(1, v.size(), v); }
Array column(const std::vector<double>& v) { return real(v.size(), 1, v); }

Array uint8(mwSize m, mwSize n, const std::vector<uint8_t>& values) {
    Array a(make(mxUINT8_CLASS, {m, n}, false));
    std::copy(values.begin(), values.begin() + std::min(values.size(), m * n),
              static_cast<uint8_t*>(a->data));
    return a;
}

Array text_units(const std::u16string& u) {
    Array a(make(mxCHAR_CLASS, {u.empty() ? 0u : 1u, u.size()}, false));
    if (!u.empty()) std::memcpy(a->data, u.data(), u.size() * sizeof(char16_t));
    return a;
}

Array text(const std::string& s) { return text_units(units_of(s)); }

Array text_rows(const std::vector<std::string>& rows) {
    std::vector<std::u16string> u;
    for (const std::string& r : rows) u.push_back(units_of(r));
    size_t m = u.size(), n = m ? u[0].size() : 0;
    Array a(make(mxCHAR_CLASS, {m, n}, false));
    char16_t* c = static_cast<char16_t*>(a->data);
    for (size_t i = 0; i < m; ++i)
        for (size_t j = 0; j < n; ++j) c[i + j * m] = u[i][j];
    return a;
}

Array string_scalar(const std::string& s) {
    if (!matlab()) return text(s);
    Array a(make(mxOBJECT_CLASS, {1, 1}, false));
    a->class_name = "string";
    return a;
}

host_model model() { return g_model; }
void set_model(host_model m) { g_model = m; }

Array of_class(mxClassID cls, mwSize m, mwSize n) {
    return Array(make(cls, {m, n}, false));
}

Array complex_real(mwSize m, mwSize n, const std::vector<double>& values) {
    Array a(make(mxDOUBLE_CLASS, {m, n}, true));
    double* p = static_cast<double*>(a->data);
    for (size_t i = 0; i < m * n && i < values.size(); ++i) p[i] = values[i];
    return a;
}

Array sparse(mwSize m, mwSize n) { return Array(mxCreateSparse(m, n, 0, mxREAL)); }
Array cell(mwSize m, mwSize n) { return Array(mxCreateCellMatrix(m, n)); }
Array function_handle() { return Array(make(mxFUNCTION_CLASS, {1, 1}, false)); }

Array copy(const mxArray* src) {
    Array a(make(src->cls, src->dims, src->is_complex));
    a->is_sparse = src->is_sparse;
    size_t bytes = count_of(src->dims) * element_size(src->cls);
    if (bytes) {
        std::memcpy(a->data, src->data, bytes);
        if (src->imag) std::memcpy(a->imag, src->imag, bytes);
    }
    a->field_names = src->field_names;
    for (mxArray* f : src->fields) {
        mxArray* c = f ? copy(f).release() : nullptr;
        if (c) c->owned_by_parent = true;
        a->fields.push_back(c);
    }
    for (mxArray* e : src->cells) {
        mxArray* c = e ? copy(e).release() : nullptr;
        if (c) c->owned_by_parent = true;
        a->cells.push_back(c);
    }
    return a;
}

Array structure(mwSize m, mwSize n, std::vector<std::pair<std::string, Array>> fields) {
    std::vector<const char*> names;
    for (auto& f : fields) names.push_back(f.first.c_str());
    Array a(mxCreateStructMatrix(m, n, static_cast<int>(names.size()), names.data()));
    for (size_t e = 0; e < m * n; ++e)
        for (auto& f : fields)
            if (f.second) mxSetField(a.get(), e, f.first.c_str(), copy(f.second.get()).release());
    return a;
}

std::vector<double> doubles(const mxArray* a) {
    const double* p = mxGetPr(a);
    return std::vector<double>(p, p + count_of(a->dims));
}

std::vector<uint8_t> bytes(const mxArray* a) {
    const uint8_t* p = static_cast<const uint8_t*>(a->data);
    return std::vector<uint8_t>(p, p + count_of(a->dims) * element_size(a->cls));
}

std::vector<mwSize> dims(const mxArray* a) { return a->dims; }

const std::string& console() { return console_text(); }
void clear_console() { console_text().clear(); }
void warnings_as_errors(bool on) { g_warnings_as_errors = on; }
long live_arrays() { return g_live_count; }
void fail_host_allocation_after(long count) { g_fail_after = count; }
void at_host_allocation(long count, std::function<void()> action) {
    g_action = std::move(action);
    g_action_after = g_action ? count : -1;
}

}  // namespace stand_in

extern "C" bool stand_in_interrupt_pending(void) {
    long long& left = stand_in::g_interrupt_polls;
    if (left < 0) return false;
    if (left == 0) return true;
    --left;
    return false;
}

extern "C" void stand_in_clear_interrupt(void) { stand_in::set_interrupt_pending(false); }
