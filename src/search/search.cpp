#include "search/search.h"

namespace vorlane {

Search::Search(const Position& game, std::shared_ptr<SearchShared> shared_, DepthSink sink_)
    : shared(std::move(shared_)), sink(std::move(sink_)), root(game) {
    root.setEngineToMove();
}

} // namespace vorlane
