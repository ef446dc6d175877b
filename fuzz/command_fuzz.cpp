// Feeds arbitrary bytes as the manager's input to the real command loop and
// game state, in-process. END and the end of input return from the loop
// instead of ending the process, and move requests get no time budget.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "protocol/command_loop.h"
#include "protocol/reply.h"
#include "tables/table_gen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Held for the whole run, so games share tables instead of rebuilding them.
    static const auto rule0      = vorlane::makeTableGen(20, 0);
    static const auto rule1      = vorlane::makeTableGen(20, 1);
    static std::FILE* const sink = [] {
        std::FILE* f = std::fopen("/dev/null", "w");
        vorlane::setReplyStream(f);
        return f;
    }();
    (void)sink;

    std::FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!in) return 0;
    // One context for the run, as one engine process has.
    static const auto context = std::make_shared<vorlane::EngineContext>();
    vorlane::GameState game(context);
    vorlane::runCommandLoop(in, game);
    std::fclose(in);
    return 0;
}
