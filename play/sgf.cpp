#include "play/sgf.h"

#include <fstream>

namespace vorlane::play {

namespace {

// An SGF text value: a backslash escapes ']' and itself.
std::string value(const std::string& text) {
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
    text += game.rule == 0 ? "GC[rule 0: five or more in a row win" : "GC[rule 1: exactly five win";
    if (!game.comment.empty()) {
        text += '\n';
        text += value(game.comment);
    }
    text += "]\n";
    for (const Stone& s : game.moves) {
        text += s.player == 0 ? ";B[" : ";W[";
        text += char('a' + s.x);
        text += char('a' + s.y);
        text += ']';
    }
    return text + ")\n";
}

bool saveSgf(const std::string& path, const GameRecord& game) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << sgfText(game);
    out.close();
    return bool(out);
}

} // namespace vorlane::play
