// vorlane-web's API in-process, through a real HTTP client on loopback:
// each endpoint's main path against the engine, every refusal (which must
// change nothing), the Host and Origin checks, the caps, an engine that
// fails mid-game, and that no engine process outlives a game or the server.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "manager/game_core.h"
#include "manager/review.h"
#include "manager/score.h"
#include "support/fake_engine_log.h"
#include "support/process_table.h"
#include "support/served_web.h"
#include "web/game_json.h"

namespace vorlane::web {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// The processes whose parent is this test: the engines.
std::vector<int> children() {
    return test::childProcesses();
}

// Waits up to 30 s for what; false when it never came.
bool eventually(const std::function<bool()>& what) {
    const auto until = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < until) {
        if (what()) return true;
        std::this_thread::sleep_for(20ms);
    }
    return what();
}

class WebApi : public ServedWeb {
  protected:
    // A server with the given engine command, on a free loopback port.
    void start(std::vector<std::string> engine = {VORLANE_ENGINE_PATH}, size_t maxGames = 4) {
        serve(std::move(engine), maxGames, 30);
    }
    void TearDown() override {
        ServedWeb::TearDown();
        EXPECT_TRUE(children().empty()) << "an engine process outlived the server";
    }

    static std::vector<std::string> fake(std::vector<std::string> replies) {
        replies.insert(replies.begin(), {VORLANE_FAKE_ENGINE_PATH, "-"});
        return replies;
    }

    struct Answer {
        int status;
        json body;
    };
    Answer post(const std::string& path, const std::string& body,
                const httplib::Headers& headers = {}) {
        const auto res = client_->Post(path.c_str(), headers, body, "application/json");
        if (!res) return {0, {}};
        return {res->status, json::parse(res->body, nullptr, false)};
    }
    Answer get(const std::string& path, const httplib::Headers& headers = {}) {
        const auto res = client_->Get(path.c_str(), headers);
        if (!res) return {0, {}};
        return {res->status, json::parse(res->body, nullptr, false)};
    }

    std::string create(const json& setup) {
        const Answer created = post("/api/games", setup.dump());
        EXPECT_EQ(created.status, 201) << created.body;
        return created.body.value("id", "");
    }
    // A new game, once its engines are ready.
    std::string open(const json& setup) {
        const std::string id = create(setup);
        EXPECT_TRUE(eventually([&] { return !state(id)["busy"].get<bool>(); }));
        return id;
    }
    json state(const std::string& id) { return get("/api/games/" + id).body; }
    json settled(const std::string& id) {
        eventually([&] { return !state(id)["busy"].get<bool>(); });
        return state(id);
    }
};

TEST_F(WebApi, APersonPlaysTheEngineAndTakesBack) {
    start();
    const std::string id = open({{"mode", "human"}, {"thinkingMs", 100}});
    const auto moved     = post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})");
    ASSERT_EQ(moved.status, 200) << moved.body;
    json s = settled(id);
    ASSERT_EQ(s["moves"].size(), 2u) << s;
    EXPECT_EQ(s["moves"][0], json({9, 9}));
    EXPECT_TRUE(s["evaluations"][0].is_null());
    EXPECT_TRUE(s["evaluations"][1].contains("score")) << s;
    EXPECT_FALSE(s["depths"].empty());
    EXPECT_EQ(s["names"][1], "Vorlane 1.0");
    // A stone may go on each position on view where the person is to move.
    ASSERT_EQ(s["positions"].size(), 3u) << s;
    EXPECT_EQ(s["positions"][0]["move"], json({{"allowed", true}}));
    EXPECT_EQ(s["positions"][1]["move"],
              json({{"allowed", false}, {"reason", "it is the engine's turn"}, {"wait", false}}));
    EXPECT_EQ(s["positions"][2]["move"], json({{"allowed", true}}));

    ASSERT_EQ(post("/api/games/" + id + "/undo", "").status, 200);
    s = settled(id);
    EXPECT_TRUE(s["moves"].empty()) << s;

    // Playing on from an earlier position takes back to it first.
    post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})");
    settled(id);
    post("/api/games/" + id + "/move", R"({"x": 3, "y": 3})");
    s = settled(id);
    ASSERT_EQ(s["moves"].size(), 4u);
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 4, "y": 4, "at": 2})").status, 200);
    s = settled(id);
    ASSERT_EQ(s["moves"].size(), 4u) << s;
    EXPECT_EQ(s["moves"][2], json({4, 4}));
}

TEST_F(WebApi, SwapAndAnEngineGameWithPause) {
    start();
    std::string id = open({{"mode", "human"}, {"thinkingMs", 100}});
    ASSERT_EQ(post("/api/games/" + id + "/swap", "").status, 200);
    json s = settled(id);
    EXPECT_EQ(s["human"], 1);
    EXPECT_EQ(s["moves"].size(), 1u) << "the engine took over black and moved";

    ASSERT_EQ(
        post("/api/games/" + id + "/new", R"({"mode": "engines", "thinkingMs": 100, "rule": 1})")
            .status,
        200);
    ASSERT_TRUE(eventually([&] { return state(id)["moves"].size() >= 4; }));
    ASSERT_EQ(post("/api/games/" + id + "/pause", R"({"paused": true})").status, 200);
    s              = settled(id);
    const size_t n = s["moves"].size();
    std::this_thread::sleep_for(400ms);
    EXPECT_EQ(state(id)["moves"].size(), n) << "no move while paused";
    EXPECT_EQ(s["rule"], 1);
    ASSERT_EQ(post("/api/games/" + id + "/pause", R"({"paused": false})").status, 200);
    EXPECT_TRUE(eventually([&] { return state(id)["moves"].size() > n; }));
}

TEST_F(WebApi, RefusalsChangeNothing) {
    start(fake({"sleep=1500|10,10", "11,11"}));
    const std::string id = open({{"mode", "human"}});
    post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})");
    // The engine is now thinking for 1.5 s.
    struct Case {
        const char* path;
        const char* body;
        int status;
        const char* error;
    };
    const Case whileThinking[] = {
        {"/move", R"({"x": 3, "y": 3})", 409, "the engine is thinking; wait for its move"},
        {"/undo", "", 409, "the engine is thinking; wait for its move"},
    };
    for (const Case& c : whileThinking) {
        const auto answer = post("/api/games/" + id + c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.body.value("error", ""), c.error) << c.path;
    }
    const json before = settled(id);
    ASSERT_EQ(before["moves"].size(), 2u);
    const Case refused[] = {
        {"/move", "{x: 1}", 400, "the request body is not a JSON object"},
        {"/move", "[1, 2]", 400, "the request body is not a JSON object"},
        {"/move", R"({"x": 3})", 400, "a move needs x and y"},
        {"/move", R"({"x": "3", "y": 3})", 400, "x must be a whole number from -1000 to 1000"},
        {"/move", R"({"x": 20, "y": 3})", 400, "20,3 is off the board"},
        {"/move", R"({"x": -1, "y": 3})", 400, "-1,3 is off the board"},
        {"/move", R"({"x": 10, "y": 10})", 409, "K10 is taken"},
        {"/move", R"({"x": 3, "y": 3, "at": 1})", 409, "it is the engine's turn"},
        {"/move", R"({"x": 3, "y": 3, "at": 7})", 400, "there is no position after move 2"},
        {"/pause", R"({"paused": true})", 409, "only engine against engine pauses"},
        {"/time", R"({"thinkingMs": 50})", 400,
         "thinkingMs must be a whole number from 100 to 3600000"},
        {"/new", R"({"mode": "chess"})", 400, "mode must be human, engines or free"},
        {"/new", R"({"rule": 2})", 400, "rule must be a whole number from 0 to 1"},
        {"/sgf", "(;GM[1]SZ[19];B[aa])", 400, "not a gomoku game: GM[1], gomoku is GM[4]"},
    };
    for (const Case& c : refused) {
        const auto answer = post("/api/games/" + id + c.path, c.body);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << c.body;
        EXPECT_EQ(answer.body.value("error", ""), c.error) << c.path << " " << c.body;
    }
    json after       = state(id);
    after["version"] = before["version"];
    EXPECT_EQ(after, before);

    const auto unknown =
        post("/api/games/0123456789abcdef0123456789abcdef/move", R"({"x":1,"y":1})");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(get("/api/games/0123456789abcdef0123456789abcdef").status, 404);
}

TEST_F(WebApi, ANewGameReplacesOneWhoseEngineThinks) {
    start();
    const std::string id = create({{"mode", "human"}, {"human", 1}, {"thinkingMs", 20000}});
    ASSERT_TRUE(eventually([&] { return state(id)["thinking"] == 0; }));
    const auto replaced = post("/api/games/" + id + "/new", R"({"human": 0, "thinkingMs": 100})");
    ASSERT_EQ(replaced.status, 200) << replaced.body;
    json s = settled(id);
    EXPECT_TRUE(s["moves"].empty()) << s;
    EXPECT_EQ(s["human"], 0);
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    s = settled(id);
    EXPECT_EQ(s["moves"].size(), 2u) << s;
    EXPECT_EQ(children().size(), 1u) << "the engine that was thinking has ended";
}

TEST_F(WebApi, OnlyThisServersAddressAndOriginAreAnswered) {
    start(fake({}));
    const std::string port = std::to_string(port_);
    struct Case {
        const char* host;
        int status;
    };
    const Case hosts[] = {
        {"127.0.0.1", 200},    {"localhost", 200},        {"[::1]", 200},
        {"evil.example", 421}, {"127.0.0.1.nip.io", 421}, {"vorlane.local", 421},
    };
    for (const Case& c : hosts) {
        const auto answer = get("/", {{"Host", std::string(c.host) + ":" + port}});
        EXPECT_EQ(answer.status, c.status) << c.host;
    }
    EXPECT_EQ(get("/", {{"Host", "127.0.0.1:1"}}).status, 421) << "another port";

    const std::string own = "http://127.0.0.1:" + port;
    const auto foreign    = post("/api/games", "{}", {{"Origin", "http://evil.example"}});
    EXPECT_EQ(foreign.status, 403);
    EXPECT_EQ(foreign.body.value("error", ""), "requests from another site's page are refused");
    EXPECT_EQ(post("/api/games", "{}", {{"Origin", "null"}}).status, 403);
    EXPECT_EQ(post("/api/games", "{}", {{"Host", "evil.example:" + port}}).status, 421);
    EXPECT_EQ(server_->games().size(), 0u);
    EXPECT_EQ(post("/api/games", R"({"mode": "free"})", {{"Origin", own}}).status, 201);
}

TEST_F(WebApi, TheCapsHold) {
    start(fake({}), 2);
    const std::string big(MaxBodyBytes + 1, ' ');
    const auto tooBig = post("/api/games", big);
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_EQ(tooBig.body.value("error", ""), "the request body is over 64 KiB");

    // What is left of a refused body is never read as the next request.
    EXPECT_EQ(post("/api/games", std::string(20 * MaxBodyBytes, ' ')).status, 413);
    EXPECT_EQ(post("/api/games", R"({"mode": "free"})").status, 201);
    EXPECT_EQ(post("/api/games", R"({"mode": "free"})").status, 201);
    const auto full = post("/api/games", R"({"mode": "free"})");
    EXPECT_EQ(full.status, 503);
    EXPECT_EQ(full.body.value("error", ""),
              "all 2 games are in use; close another tab's game or try later");
}

TEST_F(WebApi, OnlyTheEmbeddedFilesAreServed) {
    start(fake({}));
    const auto page = client_->Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<svg id=\"board\""), std::string::npos);
    const auto script = client_->Get("/main.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    for (const char* path : {"/../../etc/passwd", "/%2e%2e/%2e%2e/etc/passwd", "/CMakeLists.txt",
                             "/page/main.js", "/main.js/", "/api/games"}) {
        const auto answer = client_->Get(path);
        ASSERT_TRUE(answer) << path;
        EXPECT_EQ(answer->status, 404) << path;
        EXPECT_EQ(json::parse(answer->body, nullptr, false).value("error", ""), "no such page")
            << path;
    }
}

TEST_F(WebApi, SgfGoesOutAndComesBack) {
    start();
    const std::string id = open({{"mode", "free"}});
    for (const char* move : {R"({"x": 9, "y": 9})", R"({"x": 10, "y": 9})", R"({"x": 9, "y": 10})"})
        ASSERT_EQ(post("/api/games/" + id + "/move", move).status, 200);
    const auto sgf = client_->Get(("/api/games/" + id + "/sgf").c_str());
    ASSERT_TRUE(sgf);
    EXPECT_NE(sgf->body.find("GM[4]"), std::string::npos);
    EXPECT_NE(sgf->body.find(";B[jj];W[kj];B[jk]"), std::string::npos) << sgf->body;

    const std::string other = open({{"mode", "human"}, {"thinkingMs", 100}, {"human", 1}});
    ASSERT_EQ(post("/api/games/" + other + "/sgf", sgf->body).status, 200);
    // White to move after three stones: the person's turn, so the engine waits.
    const json s = settled(other);
    EXPECT_EQ(s["moves"], json({{9, 9}, {10, 9}, {9, 10}}));
    ASSERT_EQ(post("/api/games/" + other + "/move", R"({"x": 0, "y": 0})").status, 200);
    EXPECT_EQ(settled(other)["moves"].size(), 5u) << "the engine plays on from the loaded game";
}

TEST_F(WebApi, AnEngineThatCrashesLosesTheGame) {
    start(fake({"crash"}));
    const std::string id = open({{"mode", "human"}});
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    const json s = settled(id);
    EXPECT_TRUE(s["over"].get<bool>());
    EXPECT_EQ(s["result"], "B+F");
    EXPECT_NE(s["ending"].get<std::string>().find("crashed"), std::string::npos) << s;
    EXPECT_EQ(post("/api/games/" + id + "/move", R"({"x": 3, "y": 3})").status, 409);
    // What the state offers is what the core takes: the failed engine takes
    // nothing back, and swap starts a new game with the colours changed.
    const json refused = {
        {"allowed", false}, {"reason", "the engine failed: start a new game"}, {"wait", false}};
    EXPECT_EQ(s["actions"]["undo"], refused) << s["actions"];
    EXPECT_EQ(post("/api/games/" + id + "/undo", "").status, 409);
    for (const int at : {0, 1}) EXPECT_EQ(s["positions"][at]["move"], refused) << at;
    EXPECT_EQ(s["actions"]["swap"], json({{"allowed", true}})) << s["actions"];
    // A new game starts a new engine.
    EXPECT_EQ(post("/api/games/" + id + "/new", "{}").status, 200);
}

// An engine that cannot start loses the game, and no move from an earlier
// position reopens it: there is no engine to answer.
TEST_F(WebApi, AnEngineThatCannotStartTakesNoMoveFromAnyPosition) {
    start({"/nonexistent/engine"});
    const std::string id = open({{"mode", "human"}});
    ASSERT_EQ(post("/api/games/" + id + "/sgf", "(;GM[4]SZ[20];B[jj];W[kj];B[jk])").status, 200);
    json s = settled(id);
    ASSERT_EQ(s["result"], "B+F") << s;
    EXPECT_EQ(
        s["ending"],
        "White (engine) failed: cannot start /nonexistent/engine: No such file or directory.");
    for (const int at : {0, 1, 2, 3}) {
        const Answer moved =
            post("/api/games/" + id + "/move", json({{"x", 3}, {"y", 3}, {"at", at}}).dump());
        EXPECT_EQ(moved.status, 409) << "from move " << at << ": " << moved.body;
    }
    s = settled(id);
    EXPECT_EQ(s["moves"].size(), 3u) << s;
    EXPECT_EQ(s["result"], "B+F");
}

// A game whose engine hangs (in a take-back, behind a wrapper that keeps a
// child) or floods it with messages while it thinks ends with every process
// of its engine at once, however the game ends: left, replaced by a new
// game, or the server stopped.
TEST_F(WebApi, AGameWhoseEngineHangsOrFloodsEndsAtOnce) {
    struct Engine {
        const char* name;
        std::vector<std::string> command;
        const char* stuckOn; // what the game waits for when it ends
    };
    const Engine engines[] = {
        {"hung",
         {"sh", VORLANE_WRAPPED_ENGINE_PATH, VORLANE_FAKE_ENGINE_PATH, "--hang=TAKEBACK", "-",
          "10,10", "11,11"},
         "/undo"},
        {"flooding", fake({"flood", "flood"}), "/move"},
    };
    for (const Engine& engine : engines) {
        for (const std::string way : {"leave", "new", "stop"}) {
            const std::string what = std::string(engine.name) + ", " + way;
            start(engine.command);
            const std::string id = open({{"mode", "human"}, {"thinkingMs", 20000}});
            if (std::string(engine.stuckOn) == "/undo") {
                ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
                ASSERT_EQ(settled(id)["moves"].size(), 2u);
            }
            const std::vector<int> processes = children();
            ASSERT_EQ(processes.size(), 1u);
            ASSERT_EQ(post("/api/games/" + id + engine.stuckOn,
                           std::string(engine.stuckOn) == "/move" ? R"({"x": 9, "y": 9})" : "")
                          .status,
                      200);
            std::this_thread::sleep_for(300ms);
            ASSERT_TRUE(state(id)["busy"].get<bool>()) << what << ": the engine holds the game";

            const auto from = std::chrono::steady_clock::now();
            if (way == "leave") {
                EXPECT_EQ(post("/api/games/" + id + "/leave", "").status, 200);
            } else if (way == "new") {
                EXPECT_EQ(post("/api/games/" + id + "/new", "{}").status, 200);
                // The new game has a new engine and can be played.
                EXPECT_TRUE(eventually([&] { return !state(id)["busy"].get<bool>(); }));
                EXPECT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
            } else {
                server_->stop();
            }
            EXPECT_TRUE(test::groupEnds(processes[0])) << what << ": the engine outlived its game";
            const auto took = std::chrono::steady_clock::now() - from;
            EXPECT_LT(took, 3s) << what;
            std::printf("%s: %.0f ms\n", what.c_str(),
                        std::chrono::duration<double, std::milli>(took).count());
            TearDown();
        }
    }
}

// An engine that writes one line without end loses the game for it at once,
// and the server keeps no more of the line than its bound.
TEST_F(WebApi, AnEndlessLineLosesTheGame) {
    start(fake({"endless"}));
    const std::string id = open({{"mode", "human"}, {"thinkingMs", 20000}});
    const auto from      = std::chrono::steady_clock::now();
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    const json s    = settled(id);
    const auto took = std::chrono::steady_clock::now() - from;
    EXPECT_EQ(s["result"], "B+F") << s;
    EXPECT_EQ(s["ending"], "White (Fake 1) failed: wrote a line over 64 KiB.") << s;
    EXPECT_LT(took, 5s);
    std::printf("endless line called after %.0f ms, peak resident %.1f MiB\n",
                std::chrono::duration<double, std::milli>(took).count(),
                double(test::peakResidentKiB()) / 1024);
    if (!test::Sanitized) {
        EXPECT_LT(test::peakResidentKiB(), 64 * 1024) << "KiB";
    }
}

TEST_F(WebApi, AnEnginesBytesThatAreNoUtf8AreShownReplaced) {
    start(fake({"MESSAGE caf\xe9 \xff|10,10"}));
    const std::string id = open({{"mode", "human"}});
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    // The engine answers after the move request returns: wait for its move.
    const json s = settled(id);
    ASSERT_EQ(s["depths"].size(), 1u) << s;
    EXPECT_EQ(s["depths"][0]["text"], "caf\uFFFD \uFFFD");
    EXPECT_EQ(s["moves"].size(), 2u);
}

TEST_F(WebApi, LeavingEndsTheEnginesAndSoDoesStopping) {
    start();
    const std::string left = create({{"mode", "engines"}, {"thinkingMs", 2000}});
    open({{"mode", "human"}});
    const std::string thinking = open({{"mode", "human"}, {"thinkingMs", 20000}});
    post("/api/games/" + thinking + "/move", R"({"x": 9, "y": 9})");
    EXPECT_TRUE(eventually([&] { return state(thinking)["thinking"] == 1; }));
    EXPECT_TRUE(eventually([&] { return state(left)["thinking"] != -1; }));
    EXPECT_EQ(children().size(), 4u);
    // Left while both engines of the first game may be thinking.
    EXPECT_EQ(client_->Delete(("/api/games/" + left).c_str())->status, 200);
    EXPECT_TRUE(eventually([] { return children().size() == 2; }));
    EXPECT_EQ(get("/api/games/" + left).status, 404);
    EXPECT_TRUE(state(thinking)["busy"].get<bool>());
    // The rest, one engine in the middle of a search, end with the server.
    const auto stopping = std::chrono::steady_clock::now();
    server_->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s);
    EXPECT_TRUE(children().empty());
}

// A page shows each state it is sent: the one that brings the engine's
// reply, or the end of a take-back, must not still say the engine is busy
// (the page would show the person's side as thinking).
TEST_F(WebApi, TheStateThatEndsAJobIsNotBusy) {
    start();
    const std::string id = open({{"mode", "human"}, {"thinkingMs", 100}});
    // The first state, version by version, in which `done` holds.
    auto firstWhere = [&](long after, const std::function<bool(const json&)>& done) {
        for (;;) {
            const json next =
                get("/api/games/" + id + "?after=" + std::to_string(after) + "&wait=10000").body;
            if (next.is_discarded() || next["version"].get<long>() <= after || done(next))
                return next;
            after = next["version"].get<long>();
        }
    };
    for (size_t played = 2; played <= 10; played += 2) {
        const json now    = state(id);
        const long before = now["version"];
        // A point on the edge row that neither side has taken.
        int x = 0;
        while (std::find(now["moves"].begin(), now["moves"].end(), json({x, 19})) !=
               now["moves"].end())
            ++x;
        const Answer moved = post("/api/games/" + id + "/move", json({{"x", x}, {"y", 19}}).dump());
        ASSERT_EQ(moved.status, 200) << moved.body;
        const json reply =
            firstWhere(before, [&](const json& s) { return s["moves"].size() == played; });
        ASSERT_EQ(reply["moves"].size(), played) << reply;
        EXPECT_FALSE(reply["busy"].get<bool>()) << "the engine's reply: " << reply;
    }
    const long before = state(id)["version"];
    ASSERT_EQ(post("/api/games/" + id + "/undo", "").status, 200);
    const json undone = firstWhere(before, [](const json& s) { return s["moves"].size() == 8; });
    ASSERT_EQ(undone["moves"].size(), 8u) << undone;
    EXPECT_FALSE(undone["busy"].get<bool>()) << undone;
}

TEST_F(WebApi, ALongPollWaitsForTheNextVersion) {
    start();
    const std::string id = open({{"mode", "human"}, {"thinkingMs", 300}});
    const long version   = state(id)["version"];
    std::thread mover([&] {
        std::this_thread::sleep_for(100ms);
        httplib::Client other("127.0.0.1", port_);
        other.Post(("/api/games/" + id + "/move").c_str(), R"({"x": 9, "y": 9})",
                   "application/json");
    });
    const json next =
        get("/api/games/" + id + "?after=" + std::to_string(version) + "&wait=10000").body;
    mover.join();
    EXPECT_GT(next["version"].get<long>(), version);
    EXPECT_FALSE(next["moves"].empty());
}

// A page that leaves while its long poll waits: the poll is answered and
// the engine is gone, without waiting for the poll's time to run out.
TEST_F(WebApi, LeavingDuringALongPollEndsThePollAndTheEngine) {
    start();
    const std::string id = open({{"mode", "human"}});
    const long version   = state(id)["version"];
    const int engine     = children().at(0);
    std::chrono::steady_clock::time_point left;
    std::thread leaver([&] {
        std::this_thread::sleep_for(300ms);
        httplib::Client other("127.0.0.1", port_);
        left = std::chrono::steady_clock::now();
        other.Post(("/api/games/" + id + "/leave").c_str(), "", "application/json");
    });
    get("/api/games/" + id + "?after=" + std::to_string(version) + "&wait=10000");
    const auto answered = std::chrono::steady_clock::now();
    leaver.join();
    EXPECT_LT(answered - left, 2s) << "the poll waited out its time";
    EXPECT_TRUE(test::groupEnds(engine));
    EXPECT_LT(std::chrono::steady_clock::now() - left, 3s) << "the engine outlived the game";
}

// Only the whole id names a game: no prefix of it, no near miss.
TEST_F(WebApi, AGameIsFoundByItsWholeIdOnly) {
    start();
    const std::string id = open({{"mode", "free"}});
    std::string changed  = id;
    changed.back()       = changed.back() == '0' ? '1' : '0';
    for (const std::string& other : {id.substr(0, 31), id.substr(0, 16), changed, id + "0"}) {
        EXPECT_EQ(get("/api/games/" + other).status, 404) << other;
        EXPECT_EQ(post("/api/games/" + other + "/move", R"({"x": 9, "y": 9})").status, 404)
            << other;
    }
    EXPECT_TRUE(state(id)["moves"].empty()) << "no move reached the game";
}

TEST_F(WebApi, AReviewRunsOnItsOwnEngineAndAMoveDropsIt) {
    // Free board: the only engine is the review's, which answers each position.
    start(
        fake({"MESSAGE pv level 1, best -1310720, time 0|9,9",
              "MESSAGE pv level 1, best -30, time 0|MESSAGE pv level 2, best -50, "
              "time 0|sleep=300|10,10",
              "MESSAGE pv level 2, best 190, time 0|MESSAGE pv level 3, best 200, time 0|8,8",
              "MESSAGE pv level 1, best 1450, time 0|MESSAGE pv level 2, best 1500, time 0|1,1"}));
    const std::string id = open({{"mode", "free"}, {"thinkingMs", 100}});
    EXPECT_EQ(post("/api/games/" + id + "/review", "").body.value("error", ""),
              "there is no move to review");
    for (const char* move : {R"({"x": 9, "y": 9})", R"({"x": 10, "y": 10})", R"({"x": 0, "y": 9})"})
        ASSERT_EQ(post("/api/games/" + id + "/move", move).status, 200);
    const auto started = post("/api/games/" + id + "/review", "");
    ASSERT_EQ(started.status, 200) << started.body;
    EXPECT_TRUE(started.body["review"]["running"].get<bool>());
    EXPECT_EQ(started.body["review"]["total"], 4);
    // Nothing changes the game while it runs.
    const auto refused = post("/api/games/" + id + "/move", R"({"x": 5, "y": 5})");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body.value("error", ""),
              "the game is being reviewed; wait for it or cancel it");
    EXPECT_TRUE(eventually([&] { return state(id)["review"]["done"] >= 1; }));

    const json s       = settled(id);
    const json& review = s["review"];
    ASSERT_FALSE(review.is_null()) << s;
    EXPECT_FALSE(review["running"].get<bool>());
    EXPECT_EQ(review["done"], 4 + manager::TraceBackPositions) << "room for a look back";
    EXPECT_EQ(review["failure"], "");
    ASSERT_EQ(review["moves"].size(), 3u) << review;
    EXPECT_TRUE(review["moves"][0]["score"].is_null());
    EXPECT_EQ(review["moves"][0]["best"], json({9, 9}));
    EXPECT_EQ(review["moves"][1]["score"], 40)
        << "white to move: turned to black's side, the mean of depths 1 and 2";
    EXPECT_EQ(review["moves"][2]["score"], 195);
    EXPECT_EQ(review["moves"][2]["mark"], "blunder") << "black's 200 at depth 3 became -1500";
    EXPECT_EQ(review["moves"][2]["swing"], 1640) << "the smaller of depths 3 and 2";
    EXPECT_EQ(review["after"]["best"], json({1, 1}));
    EXPECT_EQ(s["note"], "Reviewed 3 moves: black accuracy 2, 1 blunder.");
    EXPECT_TRUE(eventually([] { return children().empty(); })) << "the review's engine ended";
    // The record carries the review, and a board that loads it shows its comments.
    const auto sgf = client_->Get(("/api/games/" + id + "/sgf").c_str());
    ASSERT_TRUE(sgf);
    EXPECT_NE(sgf->body.find("B[aj]BM[2]C["), std::string::npos) << sgf->body;
    const std::string other = open({{"mode", "free"}});
    ASSERT_EQ(post("/api/games/" + other + "/sgf", sgf->body).status, 200);
    const json notes = state(other)["notes"];
    ASSERT_EQ(notes.size(), 3u) << notes;
    EXPECT_NE(notes[2].get<std::string>().find("Blunder"), std::string::npos) << notes;

    // A move changes the game: the review no longer holds.
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 5, "y": 5})").status, 200);
    EXPECT_TRUE(state(id)["review"].is_null());
}

// A hint asks the game's engine about the position on view, which then
// plays on from the game itself; a free board starts an engine for it.
TEST_F(WebApi, AHintGivesTheEnginesMoveForThePositionOnView) {
    start(fake({"10,10", "MESSAGE pv level 3, best 40, time 0|7,7", "11,11",
                "MESSAGE pv level 2, best -60, time 0|3,3"}));
    const std::string id = open({{"mode", "human"}, {"thinkingMs", 100}});
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    settled(id);
    EXPECT_EQ(post("/api/games/" + id + "/hint", R"({"at": 3})").body.value("error", ""),
              "there is no position after move 2");
    const auto asked = post("/api/games/" + id + "/hint", R"({"at": 2})");
    ASSERT_EQ(asked.status, 200) << asked.body;
    // Running, or already found: the fake answers at once.
    EXPECT_EQ(asked.body["hint"]["at"], 2) << asked.body;
    json s = settled(id);
    EXPECT_EQ(s["hint"]["best"], json({7, 7})) << s;
    EXPECT_EQ(s["hint"]["score"], 40) << s;
    EXPECT_EQ(s["hint"]["depth"], 3) << s;
    EXPECT_EQ(s["moves"].size(), 2u);
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 10})").status, 200);
    s = settled(id);
    EXPECT_EQ(s["moves"].size(), 4u) << "the engine plays on after its hint: " << s;
    EXPECT_EQ(s["moves"][3], json({11, 11}));
    EXPECT_TRUE(s["hint"].is_null());

    const std::string board = open({{"mode", "free"}, {"thinkingMs", 100}});
    ASSERT_EQ(post("/api/games/" + board + "/move", R"({"x": 9, "y": 9})").status, 200);
    ASSERT_EQ(post("/api/games/" + board + "/hint", "").status, 200);
    s = settled(board);
    EXPECT_EQ(s["hint"]["best"], json({10, 10})) << s;
    EXPECT_EQ(s["hint"]["at"], 1);
}

TEST_F(WebApi, CancellingAReviewEndsItsEngine) {
    // An engine deep in a search that reads nothing, not even END.
    test::FakeLog log;
    start(log.command({"sleep=20000|9,9"}));
    const std::string id = open({{"mode", "free"}});
    ASSERT_EQ(post("/api/games/" + id + "/move", R"({"x": 9, "y": 9})").status, 200);
    EXPECT_EQ(post("/api/games/" + id + "/review/cancel", "").body.value("error", ""),
              "no review is running");
    ASSERT_EQ(post("/api/games/" + id + "/review", "").status, 200);
    ASSERT_TRUE(eventually([&] {
        const auto lines = log.lines();
        return !lines.empty() && lines.back() == "DONE";
    })) << "the first position asked about";
    const auto cancelling = std::chrono::steady_clock::now();
    ASSERT_EQ(post("/api/games/" + id + "/review/cancel", "").status, 200);
    const json s = settled(id);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelling, 5s);
    EXPECT_TRUE(s["review"].is_null()) << s;
    EXPECT_EQ(s["note"], "The review was cancelled.");
    EXPECT_EQ(s["moves"].size(), 1u);
    EXPECT_TRUE(eventually([] { return children().empty(); }));
}

// The page, the SGF comment and the terminal's table read a reviewed
// position alike: the mean of its last two finished depths.
TEST(GameJson, AReviewedPositionCarriesTheScoreEveryReaderShows) {
    struct Case {
        const char* what;
        std::vector<std::optional<int>> byDepth; // black's side
        json score;
        const char* comment; // how the SGF comment begins
    };
    const Case cases[] = {
        {"depths 1+2", {std::nullopt, 100, 300}, 200, "E: +200 at depth 2"},
        {"one depth", {std::nullopt, 80}, 80, "E: +80 at depth 1"},
        {"a gap", {std::nullopt, -100, std::nullopt, -300}, -200, "E: -200 at depth 3"},
        {"decided last",
         {std::nullopt, 100, manager::DecisiveScore + 5},
         manager::DecisiveScore + 5,
         "E: Black wins by force at depth 2"},
        {"no depth", {}, json(), "E: no score"},
    };
    manager::GameSetup setup;
    setup.mode = manager::Mode::Free;
    manager::GameCore core(setup);
    const auto start = core.takeTask();
    ASSERT_TRUE(start);
    core.report(start->id, {});
    manager::Review review{{}, std::nullopt, "E", "", std::nullopt};
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ASSERT_FALSE(core.move(i, 0));
        manager::PositionView view;
        view.byDepth = cases[i].byDepth;
        for (size_t d = view.byDepth.size(); d-- > 0 && !view.score;)
            if (view.byDepth[d]) view = {view.byDepth[d], int(d), std::pair(9, 9), view.byDepth};
        review.moves.push_back(
            {i + 1, {i, 0, i % 2}, view, manager::Mark::None, std::nullopt, std::nullopt});
    }
    ASSERT_FALSE(core.review());
    const auto task = core.takeTask();
    ASSERT_TRUE(task);
    manager::TaskOutcome outcome;
    outcome.review = review;
    ASSERT_TRUE(core.report(task->id, outcome));

    const json moves = gameJson(core, 0)["review"]["moves"];
    const auto notes = core.record().notes;
    ASSERT_EQ(moves.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(moves[i]["score"], cases[i].score) << cases[i].what;
        EXPECT_EQ(notes[i].comment.rfind(cases[i].comment, 0), 0u)
            << cases[i].what << ": " << notes[i].comment;
    }
}

// Every score on view is black's, smoothed, worded and weighed in C++: the
// page shows what the state says.
TEST(GameJson, EveryPositionCarriesItsScoreAsEveryReaderShowsIt) {
    manager::GameCore core; // the person black, the engine white
    const auto start = core.takeTask();
    ASSERT_TRUE(start);
    core.report(start->id, {});
    ASSERT_FALSE(core.move(9, 9));
    const auto search = core.takeTask();
    ASSERT_TRUE(search);
    // White's side: +120 and +40 for white are -120 and -40 for black.
    core.engineSaid(search->id, "pv level 5, best 120, time 10");
    core.engineSaid(search->id, "pv level 6, best 40, time 20");
    core.engineSaid(search->id, "pv level 6, best -1310720, time 20");
    json s = gameJson(core, 0);
    std::vector<std::string> words;
    for (const json& d : s["depths"]) words.push_back(d.value("text", ""));
    EXPECT_EQ(words, (std::vector<std::string>{"depth 5: -120, 10 ms", "depth 6: -40, 20 ms",
                                               "depth 6: no score, 20 ms"}))
        << s["depths"];
    const json open = s["search"]["reading"];
    EXPECT_EQ(open["score"], -80) << open;
    EXPECT_EQ(open["depth"], 6);
    EXPECT_EQ(open["from"], 5) << "the depth before it";
    EXPECT_EQ(open["words"], "-80");
    EXPECT_NEAR(open["expected"].get<double>(), manager::expectedResult(-80), 1e-9);
    EXPECT_NEAR(open["expected"].get<double>(), 0.4085, 1e-3) << "the fitted curve's scale";
    EXPECT_EQ(open["decided"], false);
    // White finds a forced win: it stands alone, told in words.
    core.engineSaid(search->id, "pv level 7, best 1310717, time 30");
    manager::TaskOutcome moved;
    moved.move = {10, 10};
    ASSERT_TRUE(core.report(search->id, moved));
    s = gameJson(core, 0);
    ASSERT_EQ(s["positions"].size(), 3u);
    EXPECT_TRUE(s["positions"][0]["reading"].is_null());
    EXPECT_TRUE(s["positions"][1]["reading"].is_null()) << "the person's move has no search";
    const json won = s["positions"][2]["reading"];
    EXPECT_EQ(won["words"], "White wins by force in 2") << won;
    EXPECT_EQ(won["expected"], 0.0);
    EXPECT_EQ(won["decided"], true);
    EXPECT_EQ(won["from"], 7) << "a decided depth stands alone";
}

TEST(GameTable, AGameNobodyAsksAboutEndsWithItsEngine) {
    GameTable table({VORLANE_ENGINE_PATH}, 2, 1000ms);
    const auto [idle, idleGame] = table.open(GameSetup{});
    const auto [kept, keptGame] = table.open(GameSetup{});
    ASSERT_TRUE(idleGame && keptGame);
    ASSERT_TRUE(eventually([] { return children().size() == 2; }));
    // One is asked about more often than the idle time, the other not at all.
    for (int i = 0; i < 25; ++i) {
        keptGame->state();
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_EQ(table.find(idle), nullptr);
    EXPECT_NE(table.find(kept), nullptr);
    EXPECT_TRUE(eventually([] { return children().size() == 1; }));
    table.closeAll();
    EXPECT_TRUE(children().empty());
    EXPECT_EQ(table.open(GameSetup{}).second, nullptr) << "a closed table opens no game";
}

} // namespace
} // namespace vorlane::web
