#include "files/text_tokens.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace snp::files {

namespace {

// Bit i of each mask describes byte i of a 64-byte block.
struct block_masks {
    uint64_t value;  // not a blank or tab
    uint64_t one;    // the character '1'
    uint64_t zero;   // the character '0'
};

block_masks masks_of(const char* p) {
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i one = _mm_set1_epi8('1');
    const __m128i zero = _mm_set1_epi8('0');
    uint64_t sep = 0, ones = 0, zeros = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        __m128i s = _mm_or_si128(_mm_cmpeq_epi8(x, blank), _mm_cmpeq_epi8(x, tab));
        sep |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(s))) << (16 * i);
        ones |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, one))))
                << (16 * i);
        zeros |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero))))
                 << (16 * i);
    }
    return {~sep, ones, zeros};
#else
    uint64_t value = 0, ones = 0, zeros = 0;
    for (int i = 0; i < 64; ++i) {
        value |= static_cast<uint64_t>(!is_separator(p[i])) << i;
        ones |= static_cast<uint64_t>(p[i] == '1') << i;
        zeros |= static_cast<uint64_t>(p[i] == '0') << i;
    }
    return {value, ones, zeros};
#endif
}

int popcount64(uint64_t x) {
#if defined(__POPCNT__)
    return __builtin_popcountll(x);
#else
    // Without the instruction the builtin is a library call.
    x = x - ((x >> 1) & 0x5555555555555555ULL);
    x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((x * 0x0101010101010101ULL) >> 56);
#endif
}

// The even bits of x packed into the low 32.
uint64_t even_bits(uint64_t x) {
    x &= 0x5555555555555555ULL;
    x = (x | (x >> 1)) & 0x3333333333333333ULL;
    x = (x | (x >> 2)) & 0x0F0F0F0F0F0F0F0FULL;
    x = (x | (x >> 4)) & 0x00FF00FF00FF00FFULL;
    x = (x | (x >> 8)) & 0x0000FFFF0000FFFFULL;
    x = (x | (x >> 16)) & 0x00000000FFFFFFFFULL;
    return x;
}

// The bits of x at the set positions of `where`, packed into the low bits in
// order. Single blanks between one-character values make `where` alternate.
uint64_t gather_bits(uint64_t x, uint64_t where) {
    if (where == 0x5555555555555555ULL) return even_bits(x);
    if (where == 0xAAAAAAAAAAAAAAAAULL) return even_bits(x >> 1);
    uint64_t r = 0;
    for (int i = 0; where; ++i) {
        uint64_t low = where & (0 - where);
        r |= static_cast<uint64_t>((x & low) != 0) << i;
        where ^= low;
    }
    return r;
}

// A copy of the last bytes of a text, padded with blanks to a full block.
struct tail_block {
    char bytes[64];
    tail_block(const char* p, const char* end) {
        std::memset(bytes, ' ', sizeof bytes);
        std::memcpy(bytes, p, static_cast<size_t>(end - p));
    }
};

// Writes bits to a row of packed bytes, eight at a time.
struct bit_sink {
    uint8_t* out;
    size_t stride;
    uint64_t acc = 0;
    int held = 0;
    size_t byte = 0;

    void put(uint64_t bits, int n) {
        acc |= bits << held;
        held += n;
        while (held >= 8) {
            out[byte * stride] = static_cast<uint8_t>(acc);
            ++byte;
            acc >>= 8;
            held -= 8;
        }
    }
    void finish() {
        if (held > 0) out[byte * stride] = static_cast<uint8_t>(acc);
    }
};

}  // namespace

uint64_t value_mask(const char* p, const char* end) {
    if (end - p >= 64) return masks_of(p).value;
    tail_block t(p, end);
    return masks_of(t.bytes).value;
}

int64_t count_values(const char* p, const char* end) {
    int64_t count = 0;
    uint64_t prev = 0;  // the byte before the block is part of a value
    while (end - p >= 64) {
        uint64_t v = masks_of(p).value;
        count += popcount64(v & ~((v << 1) | prev));
        prev = v >> 63;
        p += 64;
    }
    if (p < end) {
        tail_block t(p, end);
        uint64_t v = masks_of(t.bytes).value;
        count += popcount64(v & ~((v << 1) | prev));
    }
    return count;
}

const char* skip_values(const char* p, const char* end, int64_t& n) {
    uint64_t prev = 0;
    while (n > 0 && p < end) {
        const bool full = end - p >= 64;
        uint64_t v;
        if (full) {
            v = masks_of(p).value;
        } else {
            tail_block t(p, end);
            v = masks_of(t.bytes).value;
        }
        uint64_t starts = v & ~((v << 1) | prev);
        int c = popcount64(starts);
        if (c > n) {
            // The value after the n-th start of this block.
            for (int64_t i = 0; i < n; ++i) starts &= starts - 1;
            n = 0;
            return p + __builtin_ctzll(starts);
        }
        n -= c;
        prev = v >> 63;
        p = full ? p + 64 : end;
    }
    // The last value skipped may run on into the next block.
    if (prev)
        while (p < end && !is_separator(*p)) ++p;
    return p;
}

bool pack_values(const char* p, const char* end, int64_t values, uint8_t* out, size_t stride,
                 bit_rule bit_of, token_misses* odd) {
    bit_sink sink{out, stride};
    int64_t count = 0;
    uint64_t prev = 0;
    while (p < end) {
        const bool full = end - p >= 64;
        block_masks m;
        if (full) {
            m = masks_of(p);
        } else {
            tail_block t(p, end);
            m = masks_of(t.bytes);
        }
        const uint64_t starts = m.value & ~((m.value << 1) | prev);
        const uint64_t next_is_value = full && end - p > 64 && !is_separator(p[64]);
        const uint64_t followed = (m.value >> 1) | (next_is_value << 63);
        const uint64_t longer = starts & followed;
        if (longer == 0) {
            // Only one-character values: '1' sets the bit, any other is 0.
            int k = popcount64(starts);
            if (count + k > values) return false;
            const uint64_t other = starts & ~(m.one | m.zero);
            if (odd && other) {
                // The first by its place among the block's values.
                odd->note(count + popcount64(starts & ((other & (0 - other)) - 1)));
                odd->count += popcount64(other) - 1;
            }
            count += k;
            sink.put(gather_bits(m.one, starts), k);
            prev = m.value >> 63;
            p = full ? p + 64 : end;
            continue;
        }
        // Value by value; a longer one is read in full, and may end beyond
        // the block, where the walk then goes on.
        const char* resume = full ? p + 64 : end;
        uint64_t left = starts;
        while (left) {
            int i = __builtin_ctzll(left);
            left &= left - 1;
            if (count + 1 > values) return false;
            ++count;
            if (!((longer >> i) & 1)) {
                sink.put((m.one >> i) & 1, 1);
                if (odd && !(((m.one | m.zero) >> i) & 1)) odd->note(count - 1);
                continue;
            }
            const char* b = p + i;
            const char* q = b + 1;
            while (q < end && !is_separator(*q)) ++q;
            sink.put(bit_of(b, q) ? 1 : 0, 1);
            if (odd && !is_bit_token(b, q)) odd->note(count - 1);
            if (q > resume) {
                resume = q;
                break;
            }
        }
        prev = resume == p + 64 ? m.value >> 63 : 1;
        p = resume;
    }
    if (count != values) return false;
    sink.finish();
    return true;
}

int64_t count_values_plain(const char* p, const char* end) {
    int64_t count = 0;
    token t;
    while (next_token(p, end, t)) ++count;
    return count;
}

bool pack_values_plain(const char* p, const char* end, int64_t values, uint8_t* out,
                       size_t stride, bit_rule bit_of, token_misses* odd) {
    token t;
    uint8_t acc = 0;
    int64_t j = 0;
    for (; j < values; ++j) {
        if (!next_token(p, end, t)) return false;
        if (bit_of(t.begin, t.end)) acc |= static_cast<uint8_t>(1u << (j % 8));
        if (odd && !is_bit_token(t.begin, t.end)) odd->note(j);
        if ((j + 1) % 8 == 0) {
            out[static_cast<size_t>((j + 1) / 8 - 1) * stride] = acc;
            acc = 0;
        }
    }
    if (next_token(p, end, t)) return false;
    if (values % 8 != 0) out[static_cast<size_t>(values / 8) * stride] = acc;
    return true;
}

}  // namespace snp::files
