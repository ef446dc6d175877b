// HttpServer: a small HTTP/1.1 server whose every cost is bounded. It reads
// a request's head (64 KiB at most, request line included) and, once the
// head is admitted, its body (64 KiB at most), then answers with the first
// route whose method and path pattern match. A request that breaks a limit
// is refused (431, 413) and its connection closed, so that no unread byte is
// ever taken for a request. A connection gets 2 s to begin its next request
// and 10 s to finish it; past either it is closed. Its socket is
// close-on-exec, so that no process started meanwhile holds it open.
//
// A fixed pool of threads serves every connection. A handler may block (a
// long poll holds its thread); a connection that waits for its next request
// holds none. Connections over a fixed number wait in the listen backlog.
// Its own refusals are JSON {"error": "..."} lines, like those of refuse().
//
// Threads: route() before run(); run() on one thread; stop() from any thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorlane::web {

inline constexpr size_t MaxHeadBytes = 64 * 1024;
inline constexpr size_t MaxBodyBytes = 64 * 1024;

struct HttpRequest {
    std::string method; // HEAD comes as GET, and its answer goes without the body
    std::string path;   // percent-decoded, without the query
    std::map<std::string, std::string> query; // decoded
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::vector<std::string> matches; // the path, then the route pattern's groups

    // The first value of a header by its case-insensitive name; empty when absent.
    std::string header(std::string_view name) const;
    bool hasHeader(std::string_view name) const;
};

struct HttpResponse {
    int status              = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// A refusal: the status and {"error": message} on one line.
void refuse(HttpResponse& response, int status, const std::string& message);

class HttpServer {
  public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Sees each request once its head has arrived, before its body is read;
    // false refuses it with the answer it made. Headers it adds to an
    // admitted request's answer stay there.
    using Admit = std::function<bool(const HttpRequest&, HttpResponse&)>;

    explicit HttpServer(Admit admit);
    ~HttpServer();
    HttpServer(const HttpServer&)            = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // pattern matches the whole path (std::regex).
    void route(std::string method, const std::string& pattern, Handler handler);
    // Listens on the address; returns the port (port 0: a free one). Throws
    // std::runtime_error when it cannot.
    int bind(const std::string& host, int port);
    // Serves until stop(), then closes every connection; after bind().
    void run();
    void stop();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vorlane::web
