// vorlane-web's HTTP limits against clients that break the rules: heads and
// bodies over the caps, bytes after a refused body, clients that send too
// slowly or nothing at all, and the program's memory after 16 MiB of head.
// The hostile requests go through raw sockets, since no HTTP client sends them.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/process_table.h"
#include "support/served_web.h"

namespace vorlane::web {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// The tests derive their sizes from these two: a head of HeadCap + 1 (65537) bytes must be
// refused, while one of HeadCap - 16 (65520) must be answered.
constexpr size_t HeadCap = 64 * 1024;
constexpr size_t BodyCap = 64 * 1024;

// One connection spoken to byte by byte. Reads give up after 30 s, so that
// a server that never answers fails the test instead of hanging it.
class RawConnection {
  public:
    // A failed connect does not throw; it leaves connected() false, which tests check before they
    // rely on an answer. The receive timeout is set before connecting, so it covers the first
    // read.
    explicit RawConnection(int port) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family      = AF_INET;
        address.sin_port        = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval patience{30, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawConnection() { ::close(fd_); }
    // The destructor closes the descriptor, so a copy would close it twice. Tests that need many
    // connections hold them through unique_ptr.
    RawConnection(const RawConnection&)            = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool connected() const { return connected_; }
    // False once the server has closed its side.
    bool send(std::string_view data) {
        while (!data.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it
            // SIGPIPE would end the whole test program. A call may take just part of the data,
            // hence the loop.
            const ssize_t sent = ::send(fd_, data.data(), data.size(), MSG_NOSIGNAL);
            if (sent <= 0) return false;
            data.remove_prefix(size_t(sent));
        }
        return true;
    }
    // Everything until the server closes; nullopt when it kept the
    // connection open for 30 s.
    std::optional<std::string> readToClose() {
        std::string text;
        char chunk[65536];
        for (;;) {
            // The 30 s limit applies to each recv, so it starts again whenever bytes arrive.
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n > 0) {
                text.append(chunk, size_t(n));
                continue;
            }
            // EAGAIN is how the receive timeout shows. A return of 0 is an orderly close, and
            // other errors, such as a reset, count as closed too: what was read until then is
            // returned.
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
            return text;
        }
    }

  private:
    int fd_;
    bool connected_ = false;
};

// One answer parsed out of the bytes a server sent, and what followed it.
struct RawAnswer {
    // Stays 0 when the bytes did not parse as an answer, so a comparison with a real status fails.
    int status = 0;
    std::string head;
    std::string body;
    // Bytes after the body: the next pipelined answer, or the whole text when parsing failed.
    std::string rest;

    // The search starts at the first line break, which skips the status line. Names are compared
    // without regard to case, as HTTP requires, and the first match wins. A missing header and an
    // empty one both give "".
    std::string header(const std::string& name) const {
        for (size_t at = head.find("\r\n"); at != std::string::npos;) {
            const size_t end       = head.find("\r\n", at + 2);
            // The last header line has no line break, because parseAnswer cuts the head before the
            // blank line. Then end is npos, substr takes what is left, and the loop stops after
            // this line.
            const std::string line = head.substr(at + 2, end - (at + 2));
            const size_t colon     = line.find(':');
            if (colon != std::string::npos &&
                strcasecmp(line.substr(0, colon).c_str(), name.c_str()) == 0) {
                const size_t value = line.find_first_not_of(' ', colon + 1);
                return value == std::string::npos ? "" : line.substr(value);
            }
            at = end;
        }
        return "";
    }
    std::string error() const {
        // The false turns exceptions off: a body that is not JSON gives a discarded value, which
        // is no object, and so an empty error text.
        const json parsed = json::parse(body, nullptr, false);
        return parsed.is_object() ? parsed.value("error", "") : "";
    }
};

// Splits the first answer off the text; passing its rest back in reads the next one. An answer to
// HEAD needs bodyFollows = false: its Content-Length tells a size but no body is sent, so the next
// answer would be swallowed as the body.
RawAnswer parseAnswer(const std::string& text, bool bodyFollows = true) {
    RawAnswer answer;
    const size_t end = text.find("\r\n\r\n");
    // The %*d reads the minor version without storing it, so a match counts as 1. On failure the
    // text is kept in rest for the failure message.
    if (end == std::string::npos || std::sscanf(text.c_str(), "HTTP/1.%*d %d", &answer.status) != 1)
        return {0, "", "", text};
    answer.head         = text.substr(0, end);
    // The leading "0" makes a missing Content-Length read as 0 instead of making stoul throw; "0"
    // + "123" is still 123 in base 10.
    const size_t length = bodyFollows ? std::stoul("0" + answer.header("Content-Length")) : 0;
    answer.body         = text.substr(end + 4, length);
    // A body cut short would put the start past the end of the text, where substr throws; min
    // turns that into an empty rest.
    answer.rest         = text.substr(std::min(text.size(), end + 4 + length));
    return answer;
}

// A request head of exactly `size` bytes: the request line, Host, then
// filler lines of lineLength bytes, the last one what is left.
std::string headOf(const std::string& requestLine, int port, size_t size, size_t lineLength) {
    const std::string field = "X-Fill: ";
    // The shortest filler line is 11 bytes: 8 of field name, one of value and the line break. The
    // size a caller asks for must leave at least that much after the fixed lines.
    const size_t shortest   = field.size() + 3;
    std::string head =
        requestLine + "\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nConnection: close\r\n";
    // The 2 bytes kept back are for the blank line that ends the head.
    while (head.size() + 2 < size) {
        const size_t room = size - 2 - head.size();
        // What a line leaves must fit another line, or go into this one.
        const size_t line = room - std::min(lineLength, room) < shortest ? room : lineLength;
        head += field + std::string(line - field.size() - 2, 'a') + "\r\n";
    }
    return head + "\r\n";
}

// The resident memory of a process, in KiB.
long residentKib(pid_t pid) {
    // The line reads like "VmRSS:   5120 kB": stol skips the blanks after the 6 characters of the
    // name and stops at the unit. The result is -1 when the process has no such line.
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// The server runs on a thread of the test process, so tests can look at server_->games() directly
// besides asking over HTTP.
class HttpLimits : public ServedWeb {
  protected:
    // Tests call this first, since port_, client_ and server_ are used right after it. The fake
    // engine stands in for a real one.
    void start(size_t maxGames = 4) { serve({VORLANE_FAKE_ENGINE_PATH, "-"}, maxGames, 10); }

    int getStatus(const std::string& path) {
        // No answer at all gives 0, so the caller's comparison fails instead of an empty result
        // being read.
        const auto res = client_->Get(path.c_str());
        return res ? res->status : 0;
    }
    std::string openGame() {
        const auto res = client_->Post("/api/games", R"({"mode": "free"})", "application/json");
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(res && res->status == 201);
        return res ? json::parse(res->body).value("id", "") : "";
    }
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n"; }
};

TEST_F(HttpLimits, AHeadOverTheCapIsRefusedAndTheServerGoesOn) {
    start();
    struct Case {
        const char* name;
        std::string requestLine;
        size_t size;
        size_t lineLength;
    };
    // In the third case neither the request line (60 KiB) nor the other lines (8 KiB) pass the cap
    // alone; only their sum, 68 KiB, does. The last case pins the limit to the byte.
    const Case cases[] = {
        {"16 MiB of 1 KiB lines", "GET / HTTP/1.1", 16 << 20, 1024},
        {"one line of 1 MiB", "GET / HTTP/1.1", 1 << 20, 1 << 20},
        {"a 60 KiB request line and 8 KiB of lines",
         "GET /?q=" + std::string(60 * 1024, 'q') + " HTTP/1.1", 68 * 1024, 1024},
        {"one byte over", "GET / HTTP/1.1", HeadCap + 1, 1024},
    };
    for (const Case& c : cases) {
        RawConnection raw(port_);
        ASSERT_TRUE(raw.connected());
        // The result is not checked: the server may refuse and close long before it has taken 16
        // MiB, and send then returns false.
        raw.send(headOf(c.requestLine, port_, c.size, c.lineLength));
        const auto text = raw.readToClose();
        ASSERT_TRUE(text) << c.name << ": the connection stayed open";
        // Closed at once is as good as refused.
        if (!text->empty()) {
            const RawAnswer answer = parseAnswer(*text);
            EXPECT_EQ(answer.status, 431) << c.name << ": " << answer.head;
            EXPECT_EQ(answer.error(), "the request head is over 64 KiB") << c.name;
            EXPECT_EQ(answer.header("Connection"), "close") << c.name;
        }
        EXPECT_EQ(getStatus("/"), 200) << "after " << c.name;
    }
}

TEST_F(HttpLimits, AHeadJustUnderTheCapIsAnswered) {
    start();
    struct Case {
        const char* name;
        std::string requestLine;
        size_t lineLength;
        int status;
    };
    const std::string board = "<svg id=\"board\"";
    // A lineLength of HeadCap is more than the room left in the head, so headOf puts all the
    // filler into one line. The long path expects 404, which shows that the head was accepted and
    // the path looked up.
    const Case cases[]      = {
             {"short lines", "GET / HTTP/1.1", 100, 200},
             {"one long line", "GET / HTTP/1.1", HeadCap, 200},
             {"a long query", "GET /?q=" + std::string(40 * 1024, 'q') + " HTTP/1.1", 4096, 200},
             {"a long path", "GET /" + std::string(40 * 1024, 'p') + " HTTP/1.1", 4096, 404},
    };
    for (const Case& c : cases) {
        RawConnection raw(port_);
        ASSERT_TRUE(raw.connected());
        // Unlike the test above, the whole head must go out here, since the server has no reason
        // to close before its end.
        ASSERT_TRUE(raw.send(headOf(c.requestLine, port_, HeadCap - 16, c.lineLength)));
        const auto text = raw.readToClose();
        ASSERT_TRUE(text) << c.name;
        const RawAnswer answer = parseAnswer(*text);
        EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.head;
        if (c.status == 200)
            EXPECT_NE(answer.body.find(board), std::string::npos) << c.name;
        else
            EXPECT_EQ(answer.error(), "no such page") << c.name;
    }
}

TEST_F(HttpLimits, ABodyOverTheCapIsRefusedOnEveryRoute) {
    start();
    const std::string id = openGame();
    struct Case {
        const char* method;
        std::string path;
        bool chunked;
    };
    const std::string game = "/api/games/" + id;
    const Case cases[]     = {
            {"POST", "/api/games", false},
            {"POST", game + "/move", false},
            {"POST", game + "/undo", false},
            {"POST", game + "/swap", false},
            {"POST", game + "/new", false},
            {"POST", game + "/time", false},
            {"POST", game + "/pause", false},
            {"POST", game + "/review", false},
            {"POST", game + "/review/cancel", false},
            {"POST", game + "/sgf", false},
            {"POST", game + "/leave", false},
            {"DELETE", game, false},
            {"POST", game + "/sgf", true},
    };
    // A game record with a comment that takes it just over the cap.
    const std::string sgf = "(;GM[4]SZ[20]C[" + std::string(BodyCap, 'c') + "])";
    for (const Case& c : cases) {
        const std::string what =
            std::string(c.method) + " " + c.path + (c.chunked ? " chunked" : "");
        std::string request = std::string(c.method) + " " + c.path + " HTTP/1.1\r\n" + host();
        if (c.chunked) {
            std::string chunks;
            // The record is 65536 + 17 bytes, so it goes out as 16 chunks of size "1000" and one
            // of "11", in hexadecimal. No chunk is near the cap and no Content-Length announces
            // the total, so the server has to add up what arrives.
            for (size_t at = 0; at < sgf.size(); at += 4096) {
                const std::string piece = sgf.substr(at, 4096);
                char size[16];
                std::snprintf(size, sizeof size, "%zx", piece.size());
                chunks += size + std::string("\r\n") + piece + "\r\n";
            }
            request += "Transfer-Encoding: chunked\r\n\r\n" + chunks + "0\r\n\r\n";
        } else
            request += "Content-Length: " + std::to_string(sgf.size()) + "\r\n\r\n" + sgf;
        RawConnection raw(port_);
        ASSERT_TRUE(raw.connected());
        // Not checked, since the server may answer and close before it has read the whole body.
        raw.send(request);
        const auto text = raw.readToClose();
        ASSERT_TRUE(text) << what << ": the connection stayed open";
        const RawAnswer answer = parseAnswer(*text);
        EXPECT_EQ(answer.status, 413) << what << ": " << answer.head;
        EXPECT_EQ(answer.error(), "the request body is over 64 KiB") << what;
        EXPECT_EQ(answer.header("Connection"), "close") << what;
    }
    // The one game is that of openGame: the refused create added none, and the refused leave and
    // DELETE did not end it. Its empty move list below shows the same for the move and the record.
    EXPECT_EQ(server_->games().size(), 1u) << "a refused request changed the games";
    const auto state = client_->Get(("/api/games/" + id).c_str());
    ASSERT_TRUE(state);
    EXPECT_TRUE(json::parse(state->body)["moves"].empty()) << state->body;
}

TEST_F(HttpLimits, WhatFollowsARefusedBodyIsNeverReadAsARequest) {
    start();
    // The body {"mode": "free"} is exactly 16 bytes. Each copy is a complete request that would
    // create a game if the server ever read it as one.
    const std::string create =
        "POST /api/games HTTP/1.1\r\n" + host() + "Content-Length: 16\r\n\r\n{\"mode\": \"free\"}";
    // One byte over the cap, and 1.25 MiB, which is much more than the server needs to read before
    // it refuses.
    for (const size_t size : {BodyCap + 1, 20 * BodyCap}) {
        // A body made of requests, then one more request on the same connection.
        std::string body;
        while (body.size() + create.size() <= size) body += create;
        // Spaces fill the body to exactly the announced size, so the extra request starts where
        // the next one on the connection would.
        body += std::string(size - body.size(), ' ');
        RawConnection raw(port_);
        ASSERT_TRUE(raw.connected());
        raw.send("POST /api/games HTTP/1.1\r\n" + host() +
                 "Content-Length: " + std::to_string(size) + "\r\n\r\n" + body + create);
        const auto text = raw.readToClose();
        ASSERT_TRUE(text) << size << ": the connection stayed open";
        const RawAnswer answer = parseAnswer(*text);
        EXPECT_EQ(answer.status, 413) << size << ": " << answer.head;
        // parseAnswer cuts the body by its Content-Length, so anything left here would be a second
        // answer.
        EXPECT_TRUE(answer.rest.empty())
            << size << ": more answers: " << answer.rest.substr(0, 300);
        EXPECT_EQ(server_->games().size(), 0u) << size << ": a game was made from a body";
    }
}

TEST_F(HttpLimits, AllGamesInUseIsA503WithRetryAfter) {
    // With room for one game, openGame fills the server and the next create has to be refused.
    start(1);
    openGame();
    const auto full = client_->Post("/api/games", R"({"mode": "free"})", "application/json");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->status, 503);
    EXPECT_EQ(full->get_header_value("Retry-After"), "10");
    EXPECT_EQ(json::parse(full->body).value("error", ""),
              "all 1 games are in use; close another tab's game or try later");
}

// More slow and silent clients than the server has threads.
TEST_F(HttpLimits, SlowAndSilentClientsNeitherBlockOthersNorTheStop) {
    start();
    std::vector<std::unique_ptr<RawConnection>> silent, slow;
    for (int i = 0; i < 8; ++i) silent.push_back(std::make_unique<RawConnection>(port_));
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port_));
        // The head stops inside a header value, without a line break, so the server has to keep
        // waiting for the rest.
        slow.back()->send("GET / HTTP/1.1\r\n" + host() + "X-Slow: ");
    }
    // A byte of the head every 100 ms, for 15 s at most.
    std::promise<void> done;
    // Waiting on this future both paces the thread and stops it: a wait lasts 100 ms unless done
    // is set, which ends it at once.
    auto finished = done.get_future();
    std::thread trickle([&] {
        for (int round = 0; round < 150; ++round) {
            if (finished.wait_for(100ms) == std::future_status::ready) return;
            for (auto& connection : slow) connection->send("s");
        }
    });

    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(getStatus("/"), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 3s);

    const auto stopping = std::chrono::steady_clock::now();
    // The slow clients go on sending while the server stops, as the trickle thread ends only
    // later. The checks up to its join are EXPECT: an ASSERT would return early and destroy a
    // thread not yet joined, which ends the program.
    server_->stop();
    thread_.join();
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 3s) << "run() outlived stop()";
    done.set_value();
    trickle.join();
}

// The file descriptors this process has open.
size_t openFiles() {
    // The iterator has a descriptor open itself, but that is counted in both calls and cancels out
    // in their difference.
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                std::filesystem::directory_iterator()));
}

TEST_F(HttpLimits, ConnectionsOverTheCapWaitToBeAccepted) {
    start();
    // Taken after start(), so the descriptors the server opened by then are not counted as
    // connections.
    const size_t before = openFiles();
    std::vector<std::unique_ptr<RawConnection>> silent;
    // The system completes a connection while it waits in the listen queue, so these connect
    // before the server accepts them. Server and clients share this process: accepting all 200
    // would add about 400 descriptors, while the bound below is 200 + 128 + 8 = 336.
    for (int i = 0; i < 200; ++i) silent.push_back(std::make_unique<RawConnection>(port_));
    std::this_thread::sleep_for(500ms);
    // Each of ours, and at most 128 the server accepted.
    EXPECT_LE(openFiles() - before, silent.size() + 128 + 8);
    // Those waiting are taken as the silent ones are closed.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(getStatus("/"), 200);
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 10s);
}

TEST_F(HttpLimits, ASilentOrSlowConnectionIsClosed) {
    start();
    RawConnection silent(port_), slow(port_);
    slow.send("GET / HTTP/1.1\r\n" + host() + "X-Slow: ");
    std::promise<void> done;
    auto finished = done.get_future();
    std::thread trickle([&] {
        // The loop ends when the server closes the slow connection and send fails, or when done is
        // set, so the join below cannot hang if the server keeps it open.
        while (finished.wait_for(100ms) != std::future_status::ready && slow.send("s")) {
        }
    });
    const auto silentText = silent.readToClose();
    // The slow connection is read second, but its close is not missed: recv still reports it when
    // called later.
    const auto slowText   = slow.readToClose();
    done.set_value();
    trickle.join();
    EXPECT_TRUE(silentText) << "a connection that sent nothing was kept 30 s";
    EXPECT_TRUE(slowText) << "a head sent a byte at a time was read for 30 s";
}

// An engine started while a connection is open must not inherit it: the
// client would never see the server close it, and would send into it.
TEST_F(HttpLimits, AnEngineStartedMeanwhileKeepsNoConnectionOpen) {
    start();
    RawConnection raw(port_);
    ASSERT_TRUE(raw.connected());
    // This mode starts an engine process, which is what could take a copy of the connection's
    // descriptor with it.
    const std::string body = R"({"mode": "human"})";
    raw.send("POST /api/games HTTP/1.1\r\n" + host() +
             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    // The idle connection is closed after the answer.
    const auto text = raw.readToClose();
    // The client sees the end only when the last copy of the server's descriptor is closed. A copy
    // held by the engine would make readToClose run into its 30 s and return nullopt.
    ASSERT_TRUE(text) << "the connection stayed open";
    EXPECT_EQ(parseAnswer(*text).status, 201) << *text;
    EXPECT_EQ(server_->games().size(), 1u);
}

TEST_F(HttpLimits, PipelinedRequestsAreAnsweredInOrder) {
    start();
    RawConnection raw(port_);
    ASSERT_TRUE(raw.connected());
    // The three requests go out in one write, and only the last asks to close, so the server must
    // keep the connection and the bytes already read after the first two.
    raw.send("GET /main.js HTTP/1.1\r\n" + host() + "\r\n" + "HEAD / HTTP/1.1\r\n" + host() +
             "\r\n" + "GET /api/games/" + std::string(32, '0') + " HTTP/1.1\r\n" + host() +
             "Connection: close\r\n\r\n");
    const auto text = raw.readToClose();
    ASSERT_TRUE(text);
    const RawAnswer script = parseAnswer(*text);
    EXPECT_EQ(script.status, 200) << script.head;
    EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
    // The second answer is to HEAD, so its body must not be looked for; the 404 follows its head
    // directly.
    const RawAnswer page = parseAnswer(script.rest, false);
    EXPECT_EQ(page.status, 200) << page.head;
    EXPECT_GT(std::stoul("0" + page.header("Content-Length")), 1000u) << "HEAD tells the size";
    const RawAnswer missing = parseAnswer(page.rest);
    EXPECT_EQ(missing.status, 404) << missing.head;
    EXPECT_EQ(missing.error(), "no such game (a game ends a minute after its page stops asking)");
    EXPECT_EQ(missing.rest, "");
    // The headers have to be on a script, a HEAD answer and an error alike.
    for (const RawAnswer* answer : {&script, &page, &missing}) {
        EXPECT_EQ(answer->header("Cache-Control"), "no-store") << answer->head;
        EXPECT_EQ(answer->header("X-Content-Type-Options"), "nosniff") << answer->head;
        EXPECT_EQ(answer->header("Content-Security-Policy"),
                  "default-src 'self'; frame-ancestors 'none'")
            << answer->head;
    }
}

// vorlane-web started as a person starts it, on a free port, and ended by
// SIGTERM as Ctrl-C would end it.
class Program {
  public:
    // Returns once the program has printed its first line or ended without one. If a step fails,
    // port() stays 0, which the test checks first.
    Program() {
        int out[2];
        if (::pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child carries these out in the order they were added: its standard output becomes
        // the pipe, then its copy of the read end is closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        // Port 0 lets the system choose a free port; the line the program prints tells which.
        const char* argv[] = {VORLANE_WEB_PATH, "--port", "0", nullptr};
        if (posix_spawn(&pid_, VORLANE_WEB_PATH, &actions, nullptr, const_cast<char**>(argv),
                        environ) != 0)
            pid_ = 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        // Our copy of the write end is closed by now, so read returns 0 if the program ends
        // without a full line, instead of waiting for ever.
        for (char c; line_.find('\n') == std::string::npos && ::read(out[0], &c, 1) == 1;)
            line_ += c;
        ::close(out[0]);
        std::sscanf(line_.c_str(), "Open http://127.0.0.1:%d/", &port_);
    }
    ~Program() {
        // Ends the program when an ASSERT left the test before its own call to stop().
        if (pid_ > 0) stop();
    }
    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    const std::string& firstLine() const { return line_; }
    // The wait status.
    int stop() {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // The process has been waited for and its number may be used again, so the destructor must
        // not signal it.
        pid_ = 0;
        return status;
    }

  private:
    pid_t pid_ = 0;
    int port_  = 0;
    std::string line_;
};

TEST(HttpLimitsProgram, StaysSmallAfter16MiBOfHead) {
    // A process of its own, unlike the fixture's server, so that its resident memory does not
    // include the test's, which builds the 16 MiB head.
    Program web;
    ASSERT_GT(web.port(), 0) << "vorlane-web said: " << web.firstLine();
    const long before = residentKib(web.pid());
    {
        RawConnection raw(web.port());
        ASSERT_TRUE(raw.connected());
        raw.send(headOf("GET / HTTP/1.1", web.port(), 16 << 20, 1024));
        EXPECT_TRUE(raw.readToClose()) << "the connection stayed open";
    }
    const long after = residentKib(web.pid());
    std::printf("vorlane-web resident: %.1f MiB before, %.1f MiB after 16 MiB of head\n",
                double(before) / 1024, double(after) / 1024);
    // A sanitizer's runtime holds memory of its own for every request.
    if (!test::Sanitized) {
        // Both figures are in KiB: at most 64 MiB in total and 16 MiB of growth. The second is the
        // size of the head sent, so a server that kept it all would reach the bound.
        EXPECT_LT(after, 64 * 1024) << "KiB resident";
        EXPECT_LT(after - before, 16 * 1024) << "KiB more resident: the head was kept";
    }
    const int status = web.stop();
    // WIFEXITED tells a program that handled SIGTERM and returned 0 from one that the signal
    // killed.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace vorlane::web
