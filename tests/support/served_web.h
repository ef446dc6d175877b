// A vorlane-web server in the test process: on a free loopback port,
// answering on a thread of its own, with an HTTP client for it. The web
// tests' fixtures start from it; TearDown stops the server and waits for it.
// Header only: the web tests alone link the web board.
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "web/server.h"

namespace vorlane::web {

class ServedWeb : public testing::Test {
  protected:
    void serve(std::vector<std::string> engine, size_t maxGames, int readTimeoutSeconds) {
        ServerOptions options;
        options.port     = 0;
        options.engine   = std::move(engine);
        options.maxGames = maxGames;
        server_          = std::make_unique<WebServer>(options);
        port_            = server_->bind();
        thread_          = std::thread([this] { server_->run(); });
        client_          = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(readTimeoutSeconds, 0);
    }
    void TearDown() override {
        if (server_) server_->stop();
        if (thread_.joinable()) thread_.join();
        server_.reset();
    }

    std::unique_ptr<WebServer> server_;
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
    int port_ = 0;
};

} // namespace vorlane::web
