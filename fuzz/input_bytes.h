// A fuzzer's input, read a byte at a time; zeros once it runs out, so that
// every input decodes to some whole sequence.
#pragma once

#include <cstddef>
#include <cstdint>

struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool empty() const { return at >= size; }
    int next() { return at < size ? data[at++] : 0; }
    int below(int n) { return next() % n; }
};
