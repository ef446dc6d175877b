#include "search/search.h"

#include "search/move_gen.h"
#include "search/zobrist.h"

namespace vorlane {

Search::Search(int32_t size, int32_t rule)
    : gamePosition(std::make_shared<Position>(makeTableGen(size, rule), initZobristKeys())),
      shared(std::make_shared<SearchShared>()) {
    resetKillers();
}

} // namespace vorlane
