/*
 * Sets up a request's search on a copy of the board, where alone the side to move is changed.
 */
#include "search/search.h"

namespace vorlane {

Search::Search(const Position& game, std::shared_ptr<EngineContext> context_,
               std::shared_ptr<SearchShared> shared_, DepthSink sink_, Clock clock_)
    : context(std::move(context_)), shared(std::move(shared_)), sink(std::move(sink_)),
      clock(clock_), root(game) {
    root.setEngineToMove();
}

} // namespace vorlane
