// Beast's string_view is then std::string_view; only this file includes Beast.
#define BOOST_BEAST_USE_STD_STRING_VIEW

// GCC 12 warns of code inside the libraries that only this file compiles:
// with a sanitizer at -O2, that std::regex's automaton may copy an
// uninitialized std::function (a false positive); under TSan, that Asio's
// handlers use std::atomic_thread_fence, which TSan does not model (Asio
// orders them by locks as well).
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#if defined(__SANITIZE_THREAD__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#endif
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <regex>
#include <stdexcept>
#include <thread>
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "web/http_server.h"

#include <fcntl.h>
#include <sys/socket.h>

namespace vorlane::web {

namespace {

namespace beast = boost::beast;
namespace http  = beast::http;
namespace net   = boost::asio;
using tcp       = net::ip::tcp;
using namespace std::chrono_literals;

// Long polls hold a thread each: enough for every game's tab and the page's
// other requests.
constexpr int Threads = 32;
// Open connections at most, each holding at most a head and a body; more
// wait in the listen backlog.
constexpr int MaxConnections = 128;
constexpr auto IdleTime      = 2s;  // for a connection's next request to begin
constexpr auto RequestTime   = 10s; // for a begun request to arrive whole, and an answer to leave
// A closing connection reads and drops what the client still sends for this
// long, so that a client still writing is not reset before it reads the answer.
constexpr auto LingerTime = 1s;
// std::regex matches by recursion, a level for each character: a longer path
// would overflow the stack, and no route has one.
constexpr size_t MaxRoutedPath = 1024;

struct Route {
    std::string method;
    std::regex pattern;
    HttpServer::Handler handler;
};

// What every connection consults: set before run(), then only read.
struct Site {
    HttpServer::Admit admit;
    std::vector<Route> routes;
    // relaxed: a count that only paces accepting; nothing is published through it.
    std::atomic<int> connections{0};
};

std::string decoded(std::string_view text, bool plusIsSpace) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto hex = [&](size_t at) {
            return at < text.size() && std::isxdigit(static_cast<unsigned char>(text[at]));
        };
        if (text[i] == '%' && hex(i + 1) && hex(i + 2)) {
            out += char(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else
            out += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
    return out;
}

// name=value pairs joined by '&'; the first of a name counts.
std::map<std::string, std::string> queryOf(std::string_view text) {
    std::map<std::string, std::string> query;
    while (!text.empty()) {
        const size_t amp           = text.find('&');
        const std::string_view arg = text.substr(0, amp);
        text                       = amp == std::string_view::npos ? "" : text.substr(amp + 1);
        const size_t eq            = arg.find('=');
        if (!arg.empty())
            query.emplace(decoded(arg.substr(0, eq), true),
                          eq == std::string_view::npos ? "" : decoded(arg.substr(eq + 1), true));
    }
    return query;
}

bool isParseError(const beast::error_code& ec) {
    return ec.category() == make_error_code(http::error::bad_target).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

// One client connection, from its first request to its close. Every step
// runs on the connection's strand, one at a time; a handler that blocks
// holds this connection's thread only.
class Connection : public std::enable_shared_from_this<Connection> {
  public:
    Connection(tcp::socket socket, Site& site) : stream_(std::move(socket)), site_(site) {
        site_.connections.fetch_add(1, std::memory_order_relaxed);
    }
    ~Connection() { site_.connections.fetch_sub(1, std::memory_order_relaxed); }

    void start() {
        net::dispatch(stream_.get_executor(),
                      [self = shared_from_this()] { self->awaitRequest(); });
    }

  private:
    // Takes a request already buffered, or waits IdleTime for one to begin.
    void awaitRequest() {
        parser_.emplace();
        parser_->header_limit(MaxHeadBytes);
        // The body's cap applies once the head is admitted.
        parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
        headOnly_ = false;
        if (buffer_.size() > 0) return readHead();
        stream_.expires_after(IdleTime);
        stream_.async_read_some(buffer_.prepare(4096),
                                [self = shared_from_this()](beast::error_code ec, size_t n) {
                                    if (ec) return; // closed, or idle too long
                                    self->buffer_.commit(n);
                                    self->readHead();
                                });
    }

    void readHead() {
        stream_.expires_after(RequestTime);
        http::async_read_header(stream_, buffer_, *parser_,
                                [self = shared_from_this()](beast::error_code ec, size_t bytes) {
                                    self->onHead(ec, bytes);
                                });
    }

    void onHead(beast::error_code ec, size_t bytes) {
        response_ = HttpResponse{};
        // The parser caps the header lines; the request line counts too.
        if (ec == http::error::header_limit || (!ec && bytes > MaxHeadBytes)) {
            refuse(response_, 431, "the request head is over 64 KiB");
            return answer(false);
        }
        if (isParseError(ec)) {
            refuse(response_, 400, "the request is not valid HTTP");
            return answer(false);
        }
        if (ec) return; // closed, or too slow

        const auto& head              = parser_->get();
        const std::string_view target = head.target();
        const size_t question         = target.find('?');
        request_                      = HttpRequest{};
        headOnly_                     = head.method() == http::verb::head;
        request_.method               = headOnly_ ? "GET" : std::string(head.method_string());
        request_.path                 = decoded(target.substr(0, question), false);
        if (question != std::string_view::npos)
            request_.query = queryOf(target.substr(question + 1));
        for (const auto& field : head)
            request_.headers.emplace_back(field.name_string(), field.value());

        // A refusal here leaves the body unread: the connection closes after it.
        if (!site_.admit(request_, response_)) return answer(false);
        if (parser_->content_length().value_or(0) > MaxBodyBytes) {
            refuse(response_, 413, "the request body is over 64 KiB");
            return answer(false);
        }
        parser_->body_limit(MaxBodyBytes); // a chunked body's cap
        http::async_read(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, size_t) { self->onBody(ec); });
    }

    void onBody(beast::error_code ec) {
        if (ec == http::error::body_limit) {
            refuse(response_, 413, "the request body is over 64 KiB");
            return answer(false);
        }
        if (ec) return;
        request_.body = std::move(parser_->get().body());
        dispatch();
        answer(parser_->get().keep_alive());
    }

    void dispatch() {
        if (request_.path.size() > MaxRoutedPath) return refuse(response_, 404, "no such page");
        for (const Route& route : site_.routes) {
            std::smatch match;
            if (route.method != request_.method ||
                !std::regex_match(request_.path, match, route.pattern))
                continue;
            request_.matches.assign(match.begin(), match.end());
            try {
                route.handler(request_, response_);
            } catch (const std::exception&) {
                refuse(response_, 500, "internal error");
            }
            return;
        }
        refuse(response_, 404, "no such page");
    }

    void answer(bool keepAlive) {
        message_ = {};
        message_.version(parser_->get().version());
        message_.result(unsigned(response_.status));
        for (const auto& [name, value] : response_.headers) message_.set(name, value);
        message_.set(http::field::content_type, response_.contentType);
        message_.body() = std::move(response_.body);
        message_.keep_alive(keepAlive);
        message_.prepare_payload();
        // HEAD: the GET answer's head, which tells the body's length.
        if (headOnly_) message_.body().clear();
        stream_.expires_after(RequestTime);
        http::async_write(stream_, message_,
                          [self = shared_from_this(), keepAlive](beast::error_code ec, size_t) {
                              if (ec) return;
                              if (keepAlive)
                                  self->awaitRequest();
                              else
                                  self->linger();
                          });
    }

    void linger() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.expires_after(LingerTime);
        drain();
    }
    // Until the client closes, or LingerTime is up.
    void drain() {
        buffer_.clear();
        stream_.async_read_some(buffer_.prepare(65536),
                                [self = shared_from_this()](beast::error_code ec, size_t) {
                                    if (!ec) self->drain();
                                });
    }

    beast::tcp_stream stream_;
    Site& site_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    HttpRequest request_;
    HttpResponse response_;
    bool headOnly_ = false;
    http::response<http::string_body> message_;
};

// The listening socket and the connections, which all end with it.
struct Loop {
    net::io_context io{Threads};
    tcp::acceptor acceptor{io};
    tcp protocol = tcp::v4();
    net::steady_timer pause{io}; // before accepting again
};

} // namespace

std::string HttpRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (beast::iequals(key, name)) return value;
    return "";
}

bool HttpRequest::hasHeader(std::string_view name) const {
    for (const auto& field : headers)
        if (beast::iequals(field.first, name)) return true;
    return false;
}

void refuse(HttpResponse& response, int status, const std::string& message) {
    response.status      = status;
    response.contentType = "application/json";
    response.body        = nlohmann::json{{"error", message}}.dump(
               -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct HttpServer::Impl {
    Site site;
    std::mutex mutex; // stop() against bind() and run()'s end, which replace loop
    bool stopped = false;
    std::unique_ptr<Loop> loop; // last: its connections refer to site

    void accept() {
        if (site.connections.load(std::memory_order_relaxed) >= MaxConnections)
            return acceptLater();
        loop->acceptor.async_wait(tcp::acceptor::wait_read, [this](beast::error_code ec) {
            if (ec == net::error::operation_aborted) return;
            // Close-on-exec from the start: an engine started meanwhile on
            // another thread would keep the connection open past its close.
            const int fd =
                ec ? -1 : ::accept4(loop->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0 && (errno == EAGAIN || errno == ECONNABORTED)) return accept();
            // Such as out of file descriptors: not for long.
            if (fd < 0) return acceptLater();
            tcp::socket socket(net::make_strand(loop->io));
            if (socket.assign(loop->protocol, fd, ec); ec) {
                ::close(fd);
                return acceptLater();
            }
            std::make_shared<Connection>(std::move(socket), site)->start();
            accept();
        });
    }
    void acceptLater() {
        loop->pause.expires_after(50ms);
        loop->pause.async_wait([this](beast::error_code ec) {
            if (!ec) accept();
        });
    }
};

HttpServer::HttpServer(Admit admit) : impl_(std::make_unique<Impl>()) {
    impl_->site.admit = std::move(admit);
}

HttpServer::~HttpServer() = default;

void HttpServer::route(std::string method, const std::string& pattern, Handler handler) {
    impl_->site.routes.push_back({std::move(method), std::regex(pattern), std::move(handler)});
}

int HttpServer::bind(const std::string& host, int port) {
    auto loop = std::make_unique<Loop>();
    try {
        const tcp::endpoint endpoint =
            tcp::resolver(loop->io).resolve(host, std::to_string(port)).begin()->endpoint();
        loop->acceptor.open(endpoint.protocol());
        loop->acceptor.set_option(net::socket_base::reuse_address(true));
        loop->acceptor.bind(endpoint);
        loop->acceptor.listen(net::socket_base::max_listen_connections);
        // A connection gone between the wait and accept4 must not block a thread.
        loop->acceptor.non_blocking(true);
        ::fcntl(loop->acceptor.native_handle(), F_SETFD, FD_CLOEXEC);
        loop->protocol = endpoint.protocol();
    } catch (const boost::system::system_error& error) {
        throw std::runtime_error("cannot listen on " + host + " port " + std::to_string(port) +
                                 ": " + error.code().message());
    }
    const int bound = loop->acceptor.local_endpoint().port();
    std::lock_guard lock(impl_->mutex);
    impl_->loop = std::move(loop);
    return bound;
}

void HttpServer::run() {
    {
        std::lock_guard lock(impl_->mutex);
        if (!impl_->loop || impl_->stopped) return;
    }
    impl_->accept();
    std::vector<std::thread> threads;
    for (int i = 1; i < Threads; ++i) threads.emplace_back([this] { impl_->loop->io.run(); });
    impl_->loop->io.run();
    for (std::thread& thread : threads) thread.join();
    std::lock_guard lock(impl_->mutex);
    impl_->loop.reset(); // closes the listening socket and every connection
}

void HttpServer::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stopped = true;
    if (impl_->loop) impl_->loop->io.stop();
}

} // namespace vorlane::web
