/*
 * Turns an action name and a body's text into one alternative of GameRequest, or into a Refusal
 * with an HTTP status, and carries such a request out on a core. Body parses the JSON and keeps
 * the first fault, so a reader can take several fields in a row and look for a fault once at the
 * end. No core is touched until applyTo visits the finished request, so a bad body changes no
 * game. What the core itself refuses comes back from applyTo, and refusalOf gives it a status.
 */
#include "web/game_request.h"

#include <nlohmann/json.hpp>

#include "manager/thinking_time.h"

namespace vorlane::web {

namespace {

using manager::GameSetup;
using manager::Mode;
using nlohmann::json;

// A request's JSON body and the first fault found in it.
class Body {
  public:
    explicit Body(std::string_view text) {
        // An empty body stands for an empty object: every field is missing and takes its fallback,
        // so a hint without a body asks about the last position.
        if (text.empty()) return;
        // With exceptions off, malformed text gives a discarded value instead of a throw.
        object_ = json::parse(text, nullptr, false);
        if (object_.is_discarded() || !object_.is_object())
            bad("the request body is not a JSON object");
    }

    bool has(const char* name) const { return object_.contains(name); }
    // Call has() first: reading a missing key through a const json is undefined.
    const json& operator[](const char* name) const { return object_[name]; }

    // An integer field within [low, high]; fallback when missing.
    int integer(const char* name, int low, int high, int fallback) {
        if (!has(name)) return fallback;
        const json& v = object_[name];
        // A field that is present must fit: null, "1" and 1.0 are refused, not replaced by the
        // fallback. The range is tested before narrowing to int, so 4294967297 is refused instead
        // of turning into 1.
        if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high) {
            bad(std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high));
            return fallback;
        }
        return int(v.get<long long>());
    }

    // The position a request speaks of, as the moves before it ("at";
    // nothing for the last).
    std::optional<size_t> position() {
        // The fallback -1 lies outside the accepted range, so it cannot be mistaken for a sent
        // value; "at": 0 is the position before the first move.
        const int at = integer("at", 0, manager::Side * manager::Side, -1);
        return at < 0 ? std::nullopt : std::optional<size_t>(at);
    }

    GameSetup setup(GameSetup setup) {
        if (has("mode")) {
            const json& mode = object_["mode"];
            // A mode that is not a string equals none of these names and is refused too.
            if (mode == "human")
                setup.mode = Mode::Human;
            else if (mode == "engines")
                setup.mode = Mode::Engines;
            else if (mode == "free")
                setup.mode = Mode::Free;
            else
                bad("mode must be human, engines or free");
        }
        setup.human               = integer("human", 0, 1, setup.human);
        setup.settings.rule       = integer("rule", 0, 1, setup.settings.rule);
        setup.settings.thinkingMs = thinkingMs(setup.settings.thinkingMs);
        return setup;
    }

    int thinkingMs(int fallback) {
        return integer("thinkingMs", manager::MinThinkingMs, manager::MaxThinkingMs, fallback);
    }

    void bad(std::string message) {
        // Later faults are dropped: {"mode": "x", "rule": 7} is answered about mode, which setup()
        // reads first.
        if (!refusal_) refusal_ = Refusal{400, std::move(message)};
    }
    const std::optional<Refusal>& refusal() const { return refusal_; }

  private:
    json object_ = json::object();
    std::optional<Refusal> refusal_;
};

// The request read from the body, unless the body was at fault.
std::variant<GameRequest, Refusal> unlessBad(const Body& body, GameRequest request) {
    // The request was built before this call, so faults met while reading its fields are already
    // noted in body.
    if (body.refusal()) return *body.refusal();
    return request;
}

} // namespace

std::variant<GameRequest, Refusal> readRequest(std::string_view action, std::string_view text,
                                               const GameSetup& setup) {
    // Handled before Body is made, since the text is a game record and not JSON.
    if (action == "sgf") {
        manager::SgfReading read = manager::readSgf(text);
        if (!read.error.empty()) return Refusal{400, read.error};
        return request::LoadSgf{std::move(read.game)};
    }
    // These take no body: whatever comes with them is not read.
    if (action == "undo") return request::Undo{};
    if (action == "swap") return request::Swap{};
    if (action == "review") return request::Review{};
    if (action == "review/cancel") return request::CancelReview{};
    Body body(text);
    if (body.refusal()) return *body.refusal();
    if (action == "move") {
        if (!body.has("x") || !body.has("y")) return Refusal{400, "a move needs x and y"};
        // A loose range only: whether the point is on the board is left to the core, whose
        // OffBoard refusal also becomes a 400.
        const int x = body.integer("x", -1000, 1000, 0), y = body.integer("y", -1000, 1000, 0);
        return unlessBad(body, request::Move{x, y, body.position()});
    }
    if (action == "hint") return unlessBad(body, request::Hint{body.position()});
    if (action == "new") return unlessBad(body, request::NewGame{body.setup(setup)});
    if (action == "time") {
        if (!body.has("thinkingMs")) return Refusal{400, "thinkingMs is missing"};
        // The fallback 0 never gets out: the field is present, and a bad value makes unlessBad
        // return the refusal.
        return unlessBad(body, request::ThinkingTime{body.thinkingMs(0)});
    }
    if (action == "pause") {
        // Numbers and strings are not read as truth values; get<bool>() would throw on them.
        if (!body.has("paused") || !body["paused"].is_boolean())
            return Refusal{400, "paused must be true or false"};
        return request::Pause{body["paused"].get<bool>()};
    }
    return Refusal{404, "no such request"};
}

std::variant<GameSetup, Refusal> readSetup(std::string_view text, GameSetup setup) {
    Body body(text);
    // Reading on after a failed parse is harmless: contains() is false on anything but an object,
    // so the setup stays as it was until the refusal is returned.
    setup = body.setup(setup);
    if (body.refusal()) return *body.refusal();
    return setup;
}

std::optional<manager::Refusal> applyTo(manager::GameCore& core, const GameRequest& request) {
    using Answer = std::optional<manager::Refusal>;
    // One overload for each alternative, all returning Answer: std::visit does not compile if one
    // is missing. No lock is taken here; HostedGame calls this with its mutex held.
    struct Apply {
        manager::GameCore& core;
        Answer operator()(const request::Move& r) { return core.move(r.x, r.y, r.at); }
        Answer operator()(const request::Hint& r) { return core.hint(r.at); }
        Answer operator()(const request::Undo&) { return core.undo(); }
        Answer operator()(const request::Swap&) { return core.swap(); }
        Answer operator()(const request::NewGame& r) {
            core.newGame(r.setup);
            return std::nullopt;
        }
        Answer operator()(const request::ThinkingTime& r) {
            core.setThinkingTime(r.ms);
            return std::nullopt;
        }
        Answer operator()(const request::Pause& r) { return core.setPaused(r.paused); }
        Answer operator()(const request::Review&) { return core.review(); }
        Answer operator()(const request::CancelReview&) { return core.cancelReview(); }
        Answer operator()(const request::LoadSgf& r) {
            core.load(core.setup(), r.record);
            return std::nullopt;
        }
    };
    return std::visit(Apply{core}, request);
}

Refusal refusalOf(const manager::Refusal& refusal) {
    // 400 when the request names a place that does not exist, 409 for every other reason.
    const bool badRequest = refusal.reason == manager::Refused::OffBoard ||
                            refusal.reason == manager::Refused::NoSuchPosition;
    return {badRequest ? 400 : 409, refusal.message};
}

} // namespace vorlane::web
