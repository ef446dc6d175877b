/*
 * Builds the SGF text of a game in memory and writes it out with plain system calls, so that the
 * caller gets the exact errno. Saving under a new name builds on the exclusive create mode and
 * tries numbered names until one is free.
 */
#include "play/sgf.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vorlane::play {

namespace {

// An SGF text value: a backslash escapes ']' and itself.
std::string value(const std::string& text) {
    // Without the escape, a name holding ']' would close its property early; "a]b" becomes "a\]b".
    std::string escaped;
    for (const char c : text) {
        if (c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

} // namespace

std::string sgfText(const GameRecord& game) {
    std::string text = "(;GM[4]FF[4]CA[UTF-8]AP[vorlane-play]SZ[20]";
    text += "PB[" + value(game.black) + "]PW[" + value(game.white) + "]";
    if (!game.result.empty()) text += "RE[" + value(game.result) + "]";
    // The bracket stays open here, so that the ending can follow the rule on a line of its own
    // inside the same GC value.
    text += game.rule == 0 ? "GC[rule 0: five or more in a row win" : "GC[rule 1: exactly five win";
    if (!game.comment.empty()) {
        text += '\n';
        text += value(game.comment);
    }
    text += "]\n";
    for (const Stone& s : game.moves) {
        text += s.player == 0 ? ";B[" : ";W[";
        // Column 10, row 3 becomes "kd", and the last index, 19, becomes 't'.
        text += char('a' + s.x);
        text += char('a' + s.y);
        text += ']';
    }
    return text + ")\n";
}

int writeSgf(const std::string& path, const GameRecord& game, SgfWrite how) {
    // O_EXCL makes the test for an existing file and its creation one step, so two programs cannot
    // both create the same name.
    const int mode = how == SgfWrite::Create      ? O_CREAT | O_EXCL
                     : how == SgfWrite::Overwrite ? O_CREAT | O_TRUNC
                                                  : O_CREAT | O_APPEND;
    const int fd   = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | mode, 0644);
    if (fd < 0) return errno;
    const std::string text = sgfText(game);
    std::string_view left  = text;
    int error              = 0;
    // write may take only part of the text, so the loop goes on with what is left; after EINTR it
    // tries the same bytes again.
    while (!left.empty() && error == 0) {
        const ssize_t written = ::write(fd, left.data(), left.size());
        if (written >= 0)
            left.remove_prefix(size_t(written));
        else if (errno != EINTR)
            error = errno;
    }
    // A failed close is reported too, but it does not hide an earlier write error.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

std::string writeSgfToNewFile(const std::string& stem, const GameRecord& game) {
    for (int n = 1; n < 1000; ++n) {
        std::string path = stem;
        if (n > 1) path += '-' + std::to_string(n);
        path += ".sgf";
        const int error = writeSgf(path, game, SgfWrite::Create);
        if (error == 0) return path;
        // Only a taken name is worth another number; an error such as a missing directory would
        // come back for each of them.
        if (error != EEXIST) return {};
    }
    return {};
}

} // namespace vorlane::play
