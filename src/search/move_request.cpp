#include "search/move_request.h"

#include "search/worker.h"

namespace vorlane {

MoveRequest::MoveRequest(const Position& game, std::shared_ptr<EngineContext> context,
                         int64_t allowance, DepthSink sink, Clock clock)
    : shared_(std::make_shared<SearchShared>()) {
    auto search =
        std::make_shared<Search>(game, std::move(context), shared_, std::move(sink), clock);
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    searchWorker(std::move(search), allowance);
#else
    worker_ = std::thread(searchWorker, std::move(search), allowance, MaxDepth);
#endif
}

void MoveRequest::abandon() {
    shared_->abandoned.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

} // namespace vorlane
