#include "web/server.h"

#include <httplib.h>

#include <cctype>
#include <stdexcept>

#include "manager/sgf.h"
#include "manager/thinking_time.h"
#include "web/page_files.h"

namespace vorlane::web {

namespace {

using nlohmann::json;

// Long polls hold a thread each: enough for every game's tab and the page's
// other requests, and a wait short enough that a closed tab frees its thread.
constexpr int Threads = 32;
constexpr std::chrono::milliseconds MaxWait{10000};
const std::string GameId = "/api/games/([0-9a-f]{32})";

void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    // An engine's name or message need not be UTF-8: such bytes become U+FFFD.
    res.set_content(body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void refuse(httplib::Response& res, int status, const std::string& message) {
    answer(res, status, {{"error", message}});
}

// A JSON object from a request body, or a refusal.
std::optional<json> objectOf(const httplib::Request& req, httplib::Response& res) {
    if (req.body.empty()) return json::object();
    json body = json::parse(req.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        refuse(res, 400, "the request body is not a JSON object");
        return std::nullopt;
    }
    return body;
}

// An integer field of body within [low, high]; fallback when missing.
std::optional<int> intField(const json& body, const char* name, int low, int high, int fallback,
                            httplib::Response& res) {
    if (!body.contains(name)) return fallback;
    const json& v = body[name];
    if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high) {
        refuse(res, 400,
               std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                   std::to_string(high));
        return std::nullopt;
    }
    return int(v.get<long long>());
}

// The setup of a new game from its request, or a refusal.
std::optional<GameSetup> setupOf(const json& body, GameSetup setup, httplib::Response& res) {
    if (body.contains("mode")) {
        const json& mode = body["mode"];
        if (mode == "human")
            setup.mode = Mode::Human;
        else if (mode == "engines")
            setup.mode = Mode::Engines;
        else if (mode == "free")
            setup.mode = Mode::Free;
        else {
            refuse(res, 400, "mode must be human, engines or free");
            return std::nullopt;
        }
    }
    const auto human = intField(body, "human", 0, 1, setup.human, res);
    if (!human) return std::nullopt;
    const auto rule = intField(body, "rule", 0, 1, setup.rule, res);
    if (!rule) return std::nullopt;
    const auto ms = intField(body, "thinkingMs", manager::MinThinkingMs, manager::MaxThinkingMs,
                             setup.thinkingMs, res);
    if (!ms) return std::nullopt;
    setup.human      = *human;
    setup.rule       = *rule;
    setup.thinkingMs = *ms;
    return setup;
}

bool isIpLiteral(const std::string& name) {
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') return true;
    if (name.empty()) return false;
    for (const char c : name)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.') return false;
    return true;
}

} // namespace

WebServer::WebServer(const ServerOptions& options)
    : options_(options), games_(options.engine, options.maxGames, options.idle),
      http_(std::make_unique<httplib::Server>()) {
    routes();
}

WebServer::~WebServer() {
    stop();
}

int WebServer::bind() {
    port_ = options_.port == 0
                ? http_->bind_to_any_port(options_.host)
                : (http_->bind_to_port(options_.host, options_.port) ? options_.port : -1);
    if (port_ < 0)
        throw std::runtime_error("cannot listen on " + options_.host + " port " +
                                 std::to_string(options_.port));
    return port_;
}

void WebServer::run() {
    http_->listen_after_bind();
}

void WebServer::stop() {
    http_->stop();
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

void WebServer::routes() {
    httplib::Server& http = *http_;
    http.new_task_queue   = [] { return new httplib::ThreadPool(Threads); };
    // The library refuses a larger body without reading it, which leaves the
    // rest of the body to be read as the connection's next request; bodies
    // up to this size are read whole, and refused here above MaxBodyBytes.
    http.set_payload_max_length(16 * MaxBodyBytes);
    http.set_keep_alive_timeout(2);

    // A refusal here comes before the body is read, so what is left of it
    // would be read as the next request: the connection is closed instead.
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const std::string host = req.get_header_value("Host");
        if (!hostAllowed(host)) {
            refuse(res, 421,
                   "this server answers only to its address, not to " +
                       (host.empty() ? std::string("a request without Host") : host));
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool changes = req.method != "GET" && req.method != "HEAD";
        if (changes && req.has_header("Origin") &&
            req.get_header_value("Origin") != "http://" + host) {
            refuse(res, 403, "requests from another site's page are refused");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Content-Type-Options", "nosniff");
        // The page loads only its own files and is framed by no other page.
        res.set_header("Content-Security-Policy", "default-src 'self'; frame-ancestors 'none'");
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        if (res.status == 413) {
            refuse(res, 413, "the request body is over 64 KiB");
            res.set_header("Connection", "close");
        } else if (res.status == 404)
            refuse(res, 404, "no such page");
        else
            refuse(res, res.status, "the request was refused (" + std::to_string(res.status) + ")");
    });
    http.set_exception_handler([](const httplib::Request&, httplib::Response& res,
                                  std::exception_ptr) { refuse(res, 500, "internal error"); });

    // Every state-changing request: its body within the cap first.
    auto post = [&http](const std::string& pattern, httplib::Server::Handler handler) {
        http.Post(pattern, [handler](const httplib::Request& req, httplib::Response& res) {
            if (req.body.size() > MaxBodyBytes) {
                refuse(res, 413, "the request body is over 64 KiB");
                return;
            }
            handler(req, res);
        });
    };

    post("/api/games", [this](const httplib::Request& req, httplib::Response& res) {
        const auto body = objectOf(req, res);
        if (!body) return;
        const auto setup = setupOf(*body, GameSetup{}, res);
        if (!setup) return;
        auto [id, session] = games_.open(*setup);
        if (!session)
            return refuse(res, 503,
                          "all " + std::to_string(games_.maxGames()) +
                              " games are in use; close another tab's game or try later");
        json state  = session->state();
        state["id"] = id;
        answer(res, 201, state);
    });

    // The game of the request's path, or a refusal.
    auto sessionOf = [this](const httplib::Request& req,
                            httplib::Response& res) -> std::shared_ptr<HostedGame> {
        auto session = games_.find(req.matches[1]);
        if (!session)
            refuse(res, 404, "no such game (a game ends a minute after its page stops asking)");
        return session;
    };
    auto reply = [](httplib::Response& res, HostedGame& session, const std::optional<Refusal>& no) {
        if (no) return refuse(res, no->status, no->message);
        answer(res, 200, session.state());
    };

    http.Get(GameId, [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        long after = -1;
        long wait  = 0;
        try {
            if (req.has_param("after")) after = std::stol(req.get_param_value("after"));
            if (req.has_param("wait")) wait = std::stol(req.get_param_value("wait"));
        } catch (const std::exception&) {
            return refuse(res, 400, "after and wait must be numbers");
        }
        const auto ms =
            std::clamp(std::chrono::milliseconds(wait), std::chrono::milliseconds(0), MaxWait);
        answer(res, 200, session->state(after, ms));
    });

    post(GameId + "/move", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        const auto body = objectOf(req, res);
        if (!body) return;
        if (!body->contains("x") || !body->contains("y"))
            return refuse(res, 400, "a move needs x and y");
        const auto x = intField(*body, "x", -1000, 1000, 0, res);
        if (!x) return;
        const auto y = intField(*body, "y", -1000, 1000, 0, res);
        if (!y) return;
        const auto at = intField(*body, "at", 0, manager::Side * manager::Side, -1, res);
        if (!at) return;
        reply(res, *session,
              session->move(*x, *y, *at < 0 ? std::nullopt : std::optional<size_t>(*at)));
    });
    post(GameId + "/undo", [=](const httplib::Request& req, httplib::Response& res) {
        if (auto session = sessionOf(req, res)) reply(res, *session, session->undo());
    });
    post(GameId + "/swap", [=](const httplib::Request& req, httplib::Response& res) {
        if (auto session = sessionOf(req, res)) reply(res, *session, session->swap());
    });
    post(GameId + "/new", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        const auto body = objectOf(req, res);
        if (!body) return;
        const json now = session->state();
        GameSetup current;
        current.mode       = now["mode"] == "engines" ? Mode::Engines
                             : now["mode"] == "free"  ? Mode::Free
                                                      : Mode::Human;
        current.human      = now["human"];
        current.rule       = now["rule"];
        current.thinkingMs = now["thinkingMs"];
        const auto setup   = setupOf(*body, current, res);
        if (setup) reply(res, *session, session->newGame(*setup));
    });
    post(GameId + "/time", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        const auto body = objectOf(req, res);
        if (!body) return;
        if (!body->contains("thinkingMs")) return refuse(res, 400, "thinkingMs is missing");
        const auto ms =
            intField(*body, "thinkingMs", manager::MinThinkingMs, manager::MaxThinkingMs, 0, res);
        if (ms) reply(res, *session, session->setThinkingTime(*ms));
    });
    post(GameId + "/pause", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        const auto body = objectOf(req, res);
        if (!body) return;
        if (!body->contains("paused") || !(*body)["paused"].is_boolean())
            return refuse(res, 400, "paused must be true or false");
        reply(res, *session, session->setPaused((*body)["paused"]));
    });
    post(GameId + "/review", [=](const httplib::Request& req, httplib::Response& res) {
        if (auto session = sessionOf(req, res)) reply(res, *session, session->review());
    });
    post(GameId + "/review/cancel", [=](const httplib::Request& req, httplib::Response& res) {
        if (auto session = sessionOf(req, res)) reply(res, *session, session->cancelReview());
    });
    http.Get(GameId + "/sgf", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        res.set_content(session->sgf(), "application/x-go-sgf");
        res.set_header("Content-Disposition", "attachment; filename=\"vorlane.sgf\"");
    });
    post(GameId + "/sgf", [=](const httplib::Request& req, httplib::Response& res) {
        auto session = sessionOf(req, res);
        if (!session) return;
        manager::GameRecord record;
        try {
            record = manager::readSgf(req.body);
        } catch (const std::invalid_argument& error) {
            return refuse(res, 400, error.what());
        }
        reply(res, *session, session->load(record));
    });
    auto leave = [this](const httplib::Request& req, httplib::Response& res) {
        if (!games_.close(req.matches[1]))
            return refuse(res, 404,
                          "no such game (a game ends a minute after its page stops asking)");
        answer(res, 200, {{"closed", true}});
    };
    http.Delete(GameId, leave);
    post(GameId + "/leave", leave);

    http.Get("/(.*)", [](const httplib::Request& req, httplib::Response& res) {
        const std::string path = req.path == "/" ? "/index.html" : req.path;
        for (const PageFile& file : pageFiles())
            if (file.path == path) {
                res.set_content(std::string(file.body), std::string(file.type).c_str());
                return;
            }
        refuse(res, 404, "no such page");
    });
}

} // namespace vorlane::web
