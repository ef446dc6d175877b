// The log of the scripted fake engine (tests/play/fake_engine.cpp): a
// temporary file that receives every line the engine reads, removed when
// the test ends, and the command lines that start the fake with it.
#pragma once

#include <string>
#include <vector>

namespace vorlane::test {

class FakeLog {
  public:
    FakeLog();
    ~FakeLog();
    FakeLog(const FakeLog&)            = delete;
    FakeLog& operator=(const FakeLog&) = delete;

    const std::string& path() const { return path_; }
    // The fake's command: its path, this log, then one argument a reply.
    std::vector<std::string> command(std::vector<std::string> replies) const;
    // The same as --engine words, the replies separated by blanks.
    std::string engine(const std::string& replies) const;
    // The lines the fake has read so far.
    std::vector<std::string> lines() const;

  private:
    std::string path_;
};

} // namespace vorlane::test
