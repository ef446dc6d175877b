// The iterative-deepening worker: the body of the thread one move request
// starts. It searches depth 1, 2, ... MaxDepth, each on a fresh copy of its
// snapshot, reports each finished depth in a MESSAGE line and publishes the
// best root move of the last depth that ended in time through its request's
// SearchShared record.
#pragma once

#include <cstdint>
#include <memory>

#include "search/search.h"

namespace vorlane {

// search: the worker's own copy, holding the board snapshot and the record.
// allowance: milliseconds from the worker's start to its deadline.
void searchWorker(std::shared_ptr<Search> search, int64_t allowance);

// One iteration of the worker: a fresh copy of the search's board searched to
// depth over the full window from the root; returns the root score.
int32_t searchIteration(Search& search, int depth);

// Puts the engine to move at the root of a board snapshot, whatever order
// its stones came in, so that colours alternate correctly through the tree.
void setEngineToMove(Position& snapshot);

} // namespace vorlane
