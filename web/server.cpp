/*
 * Maps HTTP requests to the games of a GameTable and their results back to JSON. A request passes
 * admit() first, then the handler of its route, which finds the game by the id in the path, has
 * the body parsed, applies the change and answers with the new state. Parsers and apply() report a
 * bad request as a Refusal value, which the handler turns into an error answer. bind() must come
 * before run(), because the Host check compares with the port it stores.
 */
#include "web/server.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "manager/sgf.h"
#include "manager/thinking_time.h"
#include "web/game_json.h"
#include "web/page_files.h"

namespace vorlane::web {

namespace {

using nlohmann::json;

// A long poll holds its thread: a wait short enough that a closed tab frees it.
constexpr std::chrono::milliseconds MaxWait{10000};
// The id is the pattern's first group, so handlers find it in matches[1], and an action appended
// to the pattern lands in matches[2].
const std::string GameId     = "/api/games/([0-9a-f]{32})";
const std::string NoSuchGame = "no such game (a game ends a minute after its page stops asking)";

json viewJson(const GameView& view) {
    return gameJson(view.core, view.version);
}

void answer(HttpResponse& res, int status, const json& body) {
    res.status = status;
    // An engine's name or message need not be UTF-8: such bytes become U+FFFD.
    res.body        = body.dump(-1, ' ', false, json::error_handler_t::replace);
    res.contentType = "application/json";
}

// Judges by characters alone: brackets mean IPv6 as Host writes it, [::1], and digits with dots
// mean IPv4. A single letter makes it a name, so hostAllowed() has to test localhost separately.
bool isIpLiteral(const std::string& name) {
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') return true;
    // The loop below finds nothing wrong with an empty name and would let it through.
    if (name.empty()) return false;
    for (const char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

} // namespace

// games_ is declared before http_, so it is built first and destroyed last, and the handlers held
// by http_ never outlive the table they use.
WebServer::WebServer(const ServerOptions& options)
    : options_(options), games_(options.engine, options.maxGames, options.idle),
      http_([this](const HttpRequest& req, HttpResponse& res) { return admit(req, res); }) {
    routes();
}

// main() may already have called stop() from two threads, so the calls inside it must bear
// repetition.
WebServer::~WebServer() {
    stop();
}

// Keeps the port really bound: with port 0 the system picks it, and hostAllowed() needs that
// number rather than the 0 asked for.
int WebServer::bind() {
    port_ = http_.bind(options_.host, options_.port);
    return port_;
}

void WebServer::run() {
    http_.run();
}

// In the opposite order, requests would still be accepted after closeAll() and could ask for new
// games.
void WebServer::stop() {
    http_.stop();
    games_.closeAll();
}

// Only an address or localhost, and this port: a page elsewhere can point a
// name of its own at 127.0.0.1, but the browser then sends that name.
bool WebServer::hostAllowed(const std::string& host) const {
    const size_t colon = host.rfind(':');
    std::string name = host, port = "80";
    if (colon != std::string::npos && host.find(']', colon) == std::string::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
    }
    return port == std::to_string(port_) && (name == "localhost" || isIpLiteral(name));
}

// Every request passes here before its body is read.
bool WebServer::admit(const HttpRequest& req, HttpResponse& res) const {
    const std::string host = req.header("Host");
    if (!hostAllowed(host)) {
        refuse(res, 421,
               "this server answers only to its address, not to " +
                   (host.empty() ? std::string("a request without Host") : host));
        return false;
    }
    const bool changes = req.method != "GET"; // HEAD comes as GET
    if (changes && req.hasHeader("Origin") && req.header("Origin") != "http://" + host) {
        refuse(res, 403, "requests from another site's page are refused");
        return false;
    }
    // This replaces the whole list, so handlers must append their own headers, as the SGF route
    // does.
    res.headers = {{"Cache-Control", "no-store"},
                   {"X-Content-Type-Options", "nosniff"},
                   // The page loads only its own files and is framed by no other page.
                   {"Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'"}};
    return true;
}

// The first matching route answers, so the catch-all page route has to be registered last.
void WebServer::routes() {
    auto post = [this](const std::string& pattern, HttpServer::Handler handler) {
        http_.route("POST", pattern, std::move(handler));
    };
    auto get = [this](const std::string& pattern, HttpServer::Handler handler) {
        http_.route("GET", pattern, std::move(handler));
    };

    post("/api/games", [this](const HttpRequest& req, HttpResponse& res) {
        const auto setup = readSetup(req.body, GameSetup{});
        if (const auto* refusal = std::get_if<Refusal>(&setup))
            return refuse(res, refusal->status, refusal->message);
        auto [id, game] = games_.open(std::get<GameSetup>(setup));
        if (!game) {
            // A game frees when a tab closes, or after its idle time.
            res.headers.emplace_back("Retry-After", "10");
            return refuse(res, 503,
                          "all " + std::to_string(games_.maxGames()) +
                              " games are in use; close another tab's game or try later");
        }
        json state  = viewJson(game->state());
        state["id"] = id;
        answer(res, 201, state);
    });

    // The game of the request's path, or a refusal.
    auto gameOf = [this](const HttpRequest& req, HttpResponse& res) -> std::shared_ptr<HostedGame> {
        // The shared_ptr keeps the game object alive during a long poll, even if another request
        // closes the game meanwhile. On null the 404 is already written and the caller just
        // returns.
        auto game = games_.find(req.matches[1]);
        if (!game) refuse(res, 404, NoSuchGame);
        return game;
    };
    // An empty optional means success. The state is read anew after the change, so it may already
    // include a later one from another thread.
    auto reply = [](HttpResponse& res, HostedGame& game, const std::optional<Refusal>& no) {
        if (no) return refuse(res, no->status, no->message);
        answer(res, 200, viewJson(game.state()));
    };

    get(GameId, [=](const HttpRequest& req, HttpResponse& res) {
        auto game = gameOf(req, res);
        if (!game) return;
        long after = -1;
        long wait  = 0;
        try {
            if (req.query.count("after")) after = std::stol(req.query.at("after"));
            if (req.query.count("wait")) wait = std::stol(req.query.at("wait"));
        } catch (const std::exception&) {
            return refuse(res, 400, "after and wait must be numbers");
        }
        // wait=60000 becomes 10000 and wait=-5 becomes 0; without the parameter the answer does
        // not wait.
        const auto ms =
            std::clamp(std::chrono::milliseconds(wait), std::chrono::milliseconds(0), MaxWait);
        answer(res, 200, viewJson(game->state(after, ms)));
    });

    // Every change of a game: its action is the rest of the path.
    post(GameId + "/(move|hint|undo|swap|new|time|pause|review|review/cancel|sgf)",
         [=](const HttpRequest& req, HttpResponse& res) {
             auto game = gameOf(req, res);
             if (!game) return;
             // The pattern must match the whole path, so listing review before review/cancel does
             // not cut the longer action short.
             const auto request = readRequest(req.matches[2], req.body, game->setup());
             if (const auto* refusal = std::get_if<Refusal>(&request))
                 return refuse(res, refusal->status, refusal->message);
             reply(res, *game, game->apply(std::get<GameRequest>(request)));
         });
    get(GameId + "/sgf", [=](const HttpRequest& req, HttpResponse& res) {
        auto game = gameOf(req, res);
        if (!game) return;
        res.body        = game->sgf();
        res.contentType = "application/x-go-sgf";
        res.headers.emplace_back("Content-Disposition", "attachment; filename=\"vorlane.sgf\"");
    });
    // A second leave for the same game finds nothing to close and gets the 404.
    auto leave = [this](const HttpRequest& req, HttpResponse& res) {
        if (!games_.close(req.matches[1])) return refuse(res, 404, NoSuchGame);
        answer(res, 200, {{"closed", true}});
    };
    http_.route("DELETE", GameId, leave);
    post(GameId + "/leave", leave);

    get("/(.*)", [](const HttpRequest& req, HttpResponse& res) {
        // The path is only compared with the embedded names. A GET under /api/ that fits no
        // earlier route ends here too, as a 404.
        const std::string path = req.path == "/" ? "/index.html" : req.path;
        for (const PageFile& file : pageFiles())
            if (file.path == path) {
                res.body        = file.body;
                res.contentType = file.type;
                return;
            }
        refuse(res, 404, "no such page");
    });
}

} // namespace vorlane::web
