// WebServer: vorlane-web's HTTP side. It serves the page's embedded files
// and a JSON API over the games of a GameTable:
//
//   POST   /api/games                 {mode, human, rule, thinkingMs} -> 201 state
//   GET    /api/games/ID?after=V      state, once its version is past V (long poll, 10 s at most)
//   POST   /api/games/ID/move         {x, y[, at]}     a move, from move `at` when given
//   POST   /api/games/ID/undo | swap | new {...} | time {thinkingMs} | pause {paused}
//   GET    /api/games/ID/sgf          the game as SGF;  POST it (the file's text) to load one
//   POST   /api/games/ID/review | review/cancel          the engine reviews the game's moves
//   DELETE /api/games/ID, POST /api/games/ID/leave    ends the game and its engines
//
// Every answer is JSON; a refusal is a 4xx (503 when the games are all
// taken) with {"error": "one line"}, and changes nothing. Requests must name
// this server in Host as an address or localhost (a DNS name may be a
// rebinding attack), state-changing ones may not come from another Origin,
// and heads or bodies over 64 KiB are refused (see HttpServer for the other
// limits). Thread-safe: handlers run on HttpServer's threads.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "web/game_table.h"
#include "web/http_server.h"

namespace vorlane::web {

struct ServerOptions {
    std::string host = "127.0.0.1";
    int port         = 8080; // 0: a free port
    std::vector<std::string> engine;
    size_t maxGames = 4;
    // An open tab asks at least every 10 s (its long poll), so a game
    // unasked for this long belongs to a tab that is gone.
    std::chrono::milliseconds idle{60 * 1000};
};

class WebServer {
  public:
    explicit WebServer(const ServerOptions& options);
    ~WebServer();
    WebServer(const WebServer&)            = delete;
    WebServer& operator=(const WebServer&) = delete;

    // Binds the address; returns the port. Throws std::runtime_error when it cannot.
    int bind();
    // Answers requests until stop(); call after bind().
    void run();
    // Stops answering and ends every game's engines; from any thread.
    void stop();

    GameTable& games() { return games_; }

  private:
    void routes();
    bool admit(const HttpRequest& req, HttpResponse& res) const;
    bool hostAllowed(const std::string& host) const;

    ServerOptions options_;
    int port_ = 0;
    GameTable games_;
    HttpServer http_;
};

} // namespace vorlane::web
