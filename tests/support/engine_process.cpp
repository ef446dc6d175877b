/*
 * Runs an engine as a separate process for tests, reads its replies against a deadline, and builds
 * or recognises the text lines exchanged with it. The environment may replace the engine path with
 * a whole command. readReply drops MESSAGE lines, while readUntilMove keeps everything up to the
 * move.
 */
#include "engine_process.h"

#include "manager/depth_line.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace vorlane::test {

namespace {

using Clock = std::chrono::steady_clock;

// VORLANE_ENGINE_COMMAND runs another build of the engine instead, such as
// the Windows one under Wine: "/usr/lib/wine/wine64 pbrain-vorlane.exe".
const char* otherEngine() {
    const char* command = std::getenv("VORLANE_ENGINE_COMMAND");
    // A variable that is set but empty counts as unset.
    return command && *command ? command : nullptr;
}

} // namespace

// A Windows build ends its lines with CR LF, which managers read as one line
// end; the Linux build must end them with LF alone.
EngineProcess::EngineProcess(const char* path)
    : process_(otherEngine() ? manager::commandWords(otherEngine())
                             : std::vector<std::string>{path},
               otherEngine() != nullptr) {}

std::optional<std::string> EngineProcess::readReply(std::chrono::milliseconds timeout) {
    // The deadline is fixed once, so messages do not extend it: with 1000 ms, a MESSAGE after 300
    // ms leaves about 700.
    const auto until = Clock::now() + timeout;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        auto line = readLine(std::max(left, std::chrono::milliseconds(0)));
        // A missing line also leaves the loop here, as an empty result.
        if (!line || line->rfind("MESSAGE", 0) != 0) return line;
    }
}

std::vector<std::string> EngineProcess::readUntilMove(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    std::vector<std::string> lines;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
        auto line = readLine(std::max(left, std::chrono::milliseconds(0)));
        // On a timeout the lines so far are returned, so a caller must check that the last one is
        // a move.
        if (!line) return lines;
        lines.push_back(*line);
        if (isMoveLine(*line)) return lines;
    }
}

bool EngineProcess::startGame() {
    if (!send("START 20")) return false;
    const auto built = readLine();
    const auto ok    = readLine();
    // The order matters: the build time line first, then OK. A missing second line compares
    // unequal to OK and fails.
    return built && isBuildTimeLine(*built) && ok == "OK";
}

bool isBuildTimeLine(std::string_view line) {
    constexpr std::string_view prefix = "MESSAGE ";
    if (line.substr(0, prefix.size()) != prefix || line.size() == prefix.size()) return false;
    for (const char c : line.substr(prefix.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

std::string boardCommand(std::string_view stones, std::string_view closing) {
    std::string text = "BOARD\n";
    size_t start     = 0;
    while (start < stones.size()) {
        size_t end = stones.find(' ', start);
        if (end == std::string_view::npos) end = stones.size();
        // Repeated spaces give empty words, which are skipped. "10,10,1 11,11,2" becomes two lines
        // between BOARD and the closing word.
        if (end > start) {
            text.append(stones.substr(start, end - start));
            text += '\n';
        }
        start = end + 1;
    }
    text.append(closing);
    text += '\n';
    return text;
}

std::optional<std::pair<int, int>> depthLineOf(std::string_view line) {
    constexpr std::string_view prefix = "MESSAGE ";
    if (line.substr(0, prefix.size()) != prefix) return std::nullopt;
    // Text after the prefix that does not parse as a depth line, such as a plain message, gives an
    // empty result.
    const auto depth = manager::parseDepthLine(line.substr(prefix.size()));
    if (!depth) return std::nullopt;
    return std::pair{depth->depth, depth->score};
}

} // namespace vorlane::test
