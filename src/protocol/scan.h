// Reading a command's words: keywords matched without regard to case, and
// numbers read the way scanf reads "%d", "%d,%d",
// "%d ,%d" and "%d,%d,%d": a number skips leading white space and reads an
// optional sign and digits; a comma in the format must be the very next
// character; a blank in the format matches any white space, none included;
// text after the last conversion is ignored. A number that does not fit in
// 32 bits counts as not read.
#pragma once

#include <cstdint>

namespace vorlane {

// Reads with the given format (only "%d", ",", and " " are understood) and
// returns how many numbers were read before the first mismatch.
int scanNumbers(const char* text, const char* format, int32_t* values);

// The value of an INFO parameter: white space skipped, an optional sign and
// digits up to the first other character; no digits reads as 0, and a value
// beyond 32 bits is held at the nearest 32-bit limit.
int32_t parseInfoValue(const char* text);

bool isWhiteSpace(char c);

// A case-insensitive prefix test; on a match, the text after the keyword
// and the white space that follows it, else null.
const char* matchKeyword(const char* keyword, const char* text);

} // namespace vorlane
