// vorlane-site.wasm: the game of the in-browser build. One game core, the
// engines it needs run in this module, and the JSON the page reads: the
// web board's game with the browser's worker for a server. The worker calls
// these functions one at a time; a search runs inside site_run, which is
// why the page ends the worker itself to stop one.
//
// Requests come as "ACTION\nBODY" in the buffer of site_buffer: the
// actions of the web board's routes ("move", "undo", "review/cancel",
// "sgf" with the record as its body, ...), "open" with a setup for a new
// game, "state" and "record" (the SGF text). Each answer is a status
// and its text (JSON but for the record), read with site_answer and
// site_answer_size. While a review runs in site_run, the module calls the
// worker's site.show_state after each position, with the state as the
// answer, so that its progress reaches the page.
#include <cstdint>
#include <string>
#include <string_view>

#include "manager/game_core.h"
#include "manager/game_engines.h"
#include "manager/sgf.h"
#include "manager/task_loop.h"
#include "web/game_json.h"
#include "web/game_request.h"

namespace {

using namespace vorlane;

struct Site {
    manager::GameCore core;
    manager::GameEngines engines{{}, nullptr};
    long version = 0;
    std::optional<manager::EngineTask> task; // taken, not yet run
    std::string request, answer;
};

Site& site() {
    static Site one;
    return one;
}

int answerWith(int status, std::string text) {
    site().answer = std::move(text);
    return status;
}

int stateAnswer(int status) {
    return answerWith(status, web::gameJson(site().core, site().version)
                                  .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

int refused(const web::Refusal& refusal) {
    return answerWith(refusal.status, nlohmann::json({{"error", refusal.message}}).dump());
}

} // namespace

extern "C" {

// The worker's: posts the answer, a state, to the page at once.
__attribute__((import_module("site"), import_name("show_state"))) void siteShowState();

// A buffer of size bytes for the next request.
__attribute__((export_name("site_buffer"))) char* siteBuffer(uint32_t size) {
    site().request.assign(size, '\0');
    return site().request.data();
}

// Carries out the request in the buffer; its status.
__attribute__((export_name("site_request"))) int siteRequest() {
    Site& s                       = site();
    const std::string_view text   = s.request;
    const size_t lineEnd          = text.find('\n');
    const std::string_view action = text.substr(0, lineEnd);
    const std::string_view body =
        lineEnd == std::string_view::npos ? std::string_view() : text.substr(lineEnd + 1);
    if (action == "state") return stateAnswer(200);
    if (action == "record") return answerWith(200, manager::sgfText(s.core.record()));
    if (action == "open") {
        const auto setup = web::readSetup(body, manager::GameSetup{});
        if (const auto* refusal = std::get_if<web::Refusal>(&setup)) return refused(*refusal);
        s.core.newGame(std::get<manager::GameSetup>(setup));
        s.task.reset();
        ++s.version;
        return stateAnswer(201);
    }
    const auto request = web::readRequest(action, body, s.core.setup());
    if (const auto* refusal = std::get_if<web::Refusal>(&request)) return refused(*refusal);
    if (const auto no = web::applyTo(s.core, std::get<web::GameRequest>(request)))
        return refused(web::refusalOf(*no));
    ++s.version;
    return stateAnswer(200);
}

__attribute__((export_name("site_answer"))) const char* siteAnswer() {
    return site().answer.data();
}

__attribute__((export_name("site_answer_size"))) uint32_t siteAnswerSize() {
    return uint32_t(site().answer.size());
}

// Takes the engines' next task, if any: 1 when one was taken, and the
// state (busy) is the answer, for the page to show before it runs.
__attribute__((export_name("site_take"))) int siteTake() {
    Site& s = site();
    if (!s.task) s.task = s.core.takeTask();
    if (!s.task) return 0;
    ++s.version;
    stateAnswer(200);
    return 1;
}

// Runs the task taken and reports it; the state after it is the answer.
__attribute__((export_name("site_run"))) void siteRun() {
    Site& s = site();
    if (!s.task) return;
    const manager::EngineTask task = *s.task;
    s.task.reset();
    manager::TaskShell shell;
    shell.progressed = [&] {
        ++s.version;
        stateAnswer(200);
        siteShowState();
    };
    manager::runTask(s.core, s.engines, task, shell);
    ++s.version;
    stateAnswer(200);
}

} // extern "C"
