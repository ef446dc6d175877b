// The engine channel of the WASI build, which has no processes: the engine
// this module is built with, run in it. Each command is carried out when
// it is sent, its move search included (the build searches on the calling
// thread), and its replies wait to be read. No stop can cut a search short
// here: the page ends the whole worker the module runs in instead.
//
// Every engine of the module shares one engine context, so one 160 MiB
// table: a phone's browser ends a tab that holds a table for each engine
// (an engine game's two and a review's), and the module runs one search at
// a time. Each engine's game draws keys of its own from the context, so
// that one engine's entries are never another's hits.
#include <cstdio>
#include <cstdlib>

#include "manager/engine_channel.h"
#include "protocol/command_loop.h"
#include "protocol/reply.h"

namespace vorlane::manager {

namespace {

std::shared_ptr<EngineContext> moduleContext() {
    static const auto context = std::make_shared<EngineContext>();
    return context;
}

class InProcessEngine final : public EngineChannel {
  public:
    InProcessEngine() : game_(moduleContext()) {}

    bool send(std::string_view line) override {
        std::string text(line);
        text += '\n';
        return sendRaw(text);
    }

    bool sendRaw(std::string_view bytes) override {
        if (ended_) return false;
        sentAt_ = Clock::now();
        input_ += bytes;
        // Whole lines only: a BOARD list comes whole, in one write.
        const size_t end = input_.rfind('\n');
        if (end == std::string::npos) return true;
        std::string lines = input_.substr(0, end + 1);
        input_.erase(0, end + 1);
        carryOut(lines);
        return true;
    }

    void closeInput() override { ended_ = true; }

    std::optional<std::string> readLine(std::chrono::milliseconds) override {
        const size_t end = output_.find('\n');
        if (end == std::string::npos) return std::nullopt;
        std::string line = output_.substr(0, end);
        output_.erase(0, end + 1);
        lastLineAt_ = Clock::now();
        return line;
    }

    bool outputClosed() const override { return ended_ && output_.empty(); }
    bool overlongLine() const override { return false; }
    double replyMs() const override {
        return std::chrono::duration<double, std::milli>(lastLineAt_ - sentAt_).count();
    }
    std::optional<int> waitForExit(std::chrono::milliseconds) override {
        return ended_ ? std::optional<int>(0) : std::nullopt;
    }
    const std::string& startFailure() const override { return noFailure_; }
    int pid() const override { return -1; }

  private:
    using Clock = std::chrono::steady_clock;

    // Runs the commands of text, as the engine's command loop reads them,
    // and keeps what they reply.
    void carryOut(std::string& text) {
        std::FILE* in  = fmemopen(text.data(), text.size(), "r");
        char* replies  = nullptr;
        size_t size    = 0;
        std::FILE* out = open_memstream(&replies, &size);
        if (!in || !out) std::abort(); // no memory left for two small buffers
        setReplyStream(out);
        CommandLine line;
        while (!ended_ && readCommandLine(in, line))
            if (!dispatchCommand(in, line, game_)) ended_ = true;
        setReplyStream(nullptr);
        std::fclose(out);
        std::fclose(in);
        output_.append(replies, size);
        std::free(replies);
    }

    GameState game_;
    std::string input_;  // sent, not yet a whole line
    std::string output_; // replied, not yet read
    bool ended_ = false;
    const std::string noFailure_;
    Clock::time_point sentAt_{}, lastLineAt_{};
};

} // namespace

std::unique_ptr<EngineChannel> startEngine(const std::vector<std::string>&, bool,
                                           std::function<bool()>) {
    return std::make_unique<InProcessEngine>();
}

} // namespace vorlane::manager
