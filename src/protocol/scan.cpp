/*
 * Reads keywords and numbers from null-terminated command text without copying or changing it.
 * scanNumbers and parseInfoValue both take their numbers from readNumber, which moves the caller's
 * pointer past the digits. They part ways on a value outside 32 bits, where the first stops and
 * the second clamps.
 */
#include "protocol/scan.h"

#include <limits>

namespace vorlane {

bool isWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const char* matchKeyword(const char* keyword, const char* text) {
    // Only the text is folded, so the keyword must be lower case; a text that ends early
    // mismatches on its null.
    for (; *keyword; ++keyword, ++text) {
        const char c     = *text;
        const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        if (lower != *keyword) return nullptr;
    }
    while (isWhiteSpace(*text)) ++text;
    return text;
}

namespace {

// Reads a signed decimal number at p. Returns false when there are no
// digits; sets overflow when the value leaves the 32-bit range.
bool readNumber(const char*& p, int64_t& value, bool& overflow) {
    while (isWhiteSpace(*p)) ++p;
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') negative = *q++ == '-';
    if (*q < '0' || *q > '9') return false;
    int64_t magnitude = 0;
    overflow          = false;
    for (; *q >= '0' && *q <= '9'; ++q) {
        magnitude = magnitude * 10 + (*q - '0');
        // Capping at 2^32 keeps the next step within 64 bits however many digits follow, and the
        // value stays outside the 32-bit range with either sign.
        if (magnitude > int64_t(1) << 32) {
            magnitude = int64_t(1) << 32;
            overflow  = true;
        }
    }
    value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int32_t>::max() || value < std::numeric_limits<int32_t>::min())
        overflow = true;
    p = q;
    return true;
}

} // namespace

int scanNumbers(const char* text, const char* format, int32_t* values) {
    const char* p = text;
    int read      = 0;
    for (const char* f = format; *f; ++f) {
        if (*f == '%') {
            ++f; // the 'd'
            int64_t value;
            bool overflow;
            // Out of range counts as unread: "5,99999999999" with "%d,%d" returns 1 and leaves
            // values[1] untouched.
            if (!readNumber(p, value, overflow) || overflow) return read;
            values[read++] = int32_t(value);
        } else if (*f == ' ') {
            while (isWhiteSpace(*p)) ++p;
        } else if (*p == *f) {
            ++p;
        } else {
            return read;
        }
    }
    return read;
}

int32_t parseInfoValue(const char* text) {
    int64_t value;
    bool overflow;
    if (!readNumber(text, value, overflow)) return 0;
    if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

} // namespace vorlane
