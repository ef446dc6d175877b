// The iterative-deepening worker: the body of the thread one move request
// starts. It searches depth 1, 2, ... MaxDepth, each on a fresh copy of its
// search's snapshot, reports each finished depth to the search's sink and
// publishes the best root move of the last depth that ended in time through
// its request's SearchShared record.
#pragma once

#include <cstdint>
#include <memory>

#include "search/search.h"

namespace vorlane {

// allowance: milliseconds from the worker's start to its deadline, on the
// search's clock. maxDepth: the last depth; the bench stops earlier.
void searchWorker(std::shared_ptr<Search> search, int64_t allowance, int maxDepth = MaxDepth);

// One iteration of the worker: a fresh copy of the snapshot searched to depth
// over the full window from the root; returns the root score.
int32_t searchIteration(Search& search, int depth);

} // namespace vorlane
