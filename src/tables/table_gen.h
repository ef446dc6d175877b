// TableGen: the read-only tables of board geometry and line patterns.
//
// Built whole by its constructor for one board side (5..20) and one win rule,
// never changed afterwards, and read by every thread without a lock: the
// game's position and each worker's copies share one TableGen through a
// shared pointer. Lookups at play time are single indexings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "types.h"

namespace vorlane {

// One cell's place on the line of one direction. line -1: on no line.
struct LineSlot {
    int8_t line       = -1;
    int16_t step      = 0;
    int8_t cellsAfter = 0;
    int8_t position   = 0;
};

// The codes of the cells of one segment (cell 0 first); codes past the
// segment's length are 0.
struct PatternEntry {
    std::array<int8_t, 20> codes;
};

// Storage of the pattern table: memory that comes zeroed from the system, so
// that building touches each page once, on the thread that fills it.
// Elements are default-initialised, which leaves the zeroes in place.
template <typename T> struct ZeroedAllocator {
    using value_type  = T;
    ZeroedAllocator() = default;
    template <typename U> ZeroedAllocator(const ZeroedAllocator<U>&) {}
    T* allocate(size_t n);
    void deallocate(T* p, size_t) noexcept;
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    bool operator==(const ZeroedAllocator&) const = default;
};

// Cell-index step of each direction: along y, along x, anti-diagonal, diagonal.
constexpr std::array<int16_t, 4> DirectionStep = {1, CellStride, CellStride - 1, CellStride + 1};

class TableGen {
  public:
    TableGen(int32_t size, int32_t rule);

    std::array<std::vector<int16_t>, 4> lineStart;
    std::array<std::vector<int8_t>, 4> lineLength;
    std::vector<std::array<LineSlot, 4>> cellLines;
    std::vector<PatternEntry, ZeroedAllocator<PatternEntry>> patterns;
    std::vector<int32_t> firstEntry;
    std::vector<int32_t> lastEntry;
    int32_t size;
    int32_t rule;

    // Lines of all directions are numbered 0..lineCount() - 1, direction by
    // direction in the order of lineStart.
    int lineCount() const {
        return int(lineStart[0].size() + lineStart[1].size() + lineStart[2].size() +
                   lineStart[3].size());
    }

    // The entry of a segment of length 5..size with the given stone mask.
    const PatternEntry& entry(int length, uint32_t mask) const {
        return patterns[size_t(firstEntry[length]) + mask];
    }

  private:
    void buildGeometry();
    void buildPatterns();
};

// Tables are only ever held through shared ownership. Size 5..20. Tables
// for the same size and rule that are still held elsewhere are shared.
std::shared_ptr<const TableGen> makeTableGen(int32_t size, int32_t rule);

} // namespace vorlane
