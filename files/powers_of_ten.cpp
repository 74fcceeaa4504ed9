#include "files/powers_of_ten.h"

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>

namespace snp::files {

bool extended_precision_usable() {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && LDBL_MANT_DIG == 64
    if (std::numeric_limits<long double>::digits != 64 || sizeof(long double) < 10) return false;
    // 1/3 rounded to 64 bits, a product that needs the 64th bit, a tiny sum
    // and an integer added to 2^63: a unit set to fewer bits fails one.
    volatile long double one = 1.0L, three = 3.0L, a = 1.0L + 0x1p-63L, b = 1.0L + 0x1p-62L;
    volatile long double tiny = 0x1p-60L, five = 5.0L;
    const long double third = one / three;
    const long double product = a * b;
    const long double shifted = five + 0x1p63L;
    uint64_t t, q, s;
    std::memcpy(&t, &third, sizeof t);
    std::memcpy(&q, &product, sizeof q);
    std::memcpy(&s, &shifted, sizeof s);
    return t == 0xAAAAAAAAAAAAAAABULL && q == 0x8000000000000003ULL &&
           (1.0L + tiny) - 1.0L == tiny && s == (uint64_t{1} << 63) + 5;
#else
    return false;
#endif
}

}  // namespace snp::files
