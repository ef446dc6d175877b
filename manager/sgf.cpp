/*
 * Reads a gomoku game from SGF text and writes one back to text or to a file. Reading descends
 * from tree to node to property to move, sharing one position in the text, one game record and one
 * Referee that checks each move as it is played. The first error is kept and moves the position to
 * the end of the text, which makes all the loops finish. Writing builds the whole text in memory
 * first; the rule and the game comment go into one GC value, laid out the way the reader splits it
 * again.
 */
#include "manager/sgf.h"

#include <cctype>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace vorlane::manager {

namespace {

// An SGF text value: a backslash escapes ']' and itself.
std::string value(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // The text a]b becomes a\]b, so the bracket does not end the value when it is read back.
        if (c == ']' || c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A value of the file as a message quotes it: short, whatever its length.
std::string quoted(const std::string& value) {
    return value.size() > 12 ? value.substr(0, 12) + "..." : value;
}

// Reads one game tree: nodes of properties, and where it branches the first
// variation only.
class SgfReader {
  public:
    // Keeps only a view, so the text must outlive the reader.
    explicit SgfReader(std::string_view text) : text_(text) {}

    // Only the first game of the text is read; whatever follows its closing bracket is not looked
    // at.
    SgfReading read() {
        skipBlanks();
        if (!take('('))
            fail("not an SGF file: it does not start with '('");
        else
            tree(1);
        // The moves read before an error are dropped: a caller gets either a whole game or a
        // message.
        if (!error_.empty()) return {{}, std::move(error_)};
        return {std::move(game_), {}};
    }

  private:
    // Deep nesting is no real game; it must not exhaust the stack either.
    static constexpr int MaxDepth = 100;

    // The first fault found is the one told; reading stops there, as every
    // loop ends at the end of the text.
    void fail(const std::string& message) {
        // While the calls unwind, the callers may report faults of their own, such as a text that
        // ended too early; those must not replace the real cause.
        if (error_.empty()) error_ = message;
        at_ = text_.size();
    }
    void bad(const std::string& what) { fail("not an SGF file: " + what); }
    bool failed() const { return !error_.empty(); }
    // The cast matters: isspace is undefined for negative values, which bytes of UTF-8 text can
    // have as plain char.
    void skipBlanks() {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }
    // Blanks are skipped even when the character does not match, but the character itself is then
    // left for the next reader.
    bool take(char c) {
        skipBlanks();
        if (at_ >= text_.size() || text_[at_] != c) return false;
        ++at_;
        return true;
    }

    // After the '(' of a tree: its nodes, the first variation, then ')'.
    void tree(int depth) {
        if (depth > MaxDepth) return bad("variations nested too deeply");
        bool firstVariation = true;
        while (!failed()) {
            skipBlanks();
            if (at_ >= text_.size()) return bad("it ends inside a game");
            const char c = text_[at_++];
            if (c == ')') return;
            if (c == ';') {
                // The node call that follows does nothing here, as its loop stops at once after a
                // failure.
                if (!firstVariation) bad("a node after a variation");
                node();
            } else if (c == '(') {
                if (firstVariation) {
                    // The variation continues the same game and the same board, so its moves are
                    // simply appended to those before the branch.
                    tree(depth + 1);
                    firstVariation = false;
                } else {
                    skipTree();
                }
            } else {
                bad(std::string("unexpected '") + c + "'");
            }
        }
    }

    // A later variation, only read past: brackets counted, values skipped.
    void skipTree() {
        // Starts at 1 for the bracket the caller has already taken.
        int open = 1;
        while (open > 0 && !failed()) {
            if (at_ >= text_.size()) return bad("it ends inside a variation");
            const char c = text_[at_++];
            if (c == '(') ++open;
            if (c == ')') --open;
            // Reading the value as a whole keeps brackets inside comments from being counted.
            if (c == '[') value();
        }
    }

    // After '[': the value up to the closing ']', escapes undone.
    std::string value() {
        std::string text;
        for (;;) {
            if (at_ >= text_.size()) {
                bad("a value without its ']'");
                return text;
            }
            char c = text_[at_++];
            if (c == ']') return text;
            if (c == '\\') {
                if (at_ >= text_.size()) continue; // told on the next round
                // The escaped character is added without being looked at, so an escaped ']' does
                // not end the value.
                c = text_[at_++];
            }
            text += c;
        }
    }

    void node() {
        // Compared with the count at the end to tell whether this node played a move.
        const size_t movesBefore = game_.moves.size();
        MoveNote note;
        while (!failed()) {
            skipBlanks();
            std::string name;
            const size_t start = at_;
            // Old files write identifiers with lower-case letters that do not count.
            while (at_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[at_]))) {
                // The name "White" is thus read as "W".
                if (std::isupper(static_cast<unsigned char>(text_[at_]))) name += text_[at_];
                ++at_;
            }
            if (name.empty()) {
                // Letters were read but none was a capital. If nothing was read at all, the
                // character is left for tree, which knows ';' and the brackets.
                if (at_ > start) bad("unexpected '" + std::string(1, text_[start]) + "'");
                break;
            }
            if (!take('[')) return bad("property " + name + " without a value");
            // The first value is always there, even if empty, so front() is valid here and in
            // property.
            std::vector<std::string> values{value()};
            while (take('[')) values.push_back(value());
            // A comment and a mark belong to the node's move, wherever they stand in it.
            if (name == "C") note.comment = values.front();
            if (name == "BM") note.bad = values.front() == "2" ? 2 : values.front() == "1" ? 1 : 0;
            property(name, values);
        }
        // The resize keeps the notes at the same index as their moves, leaving empty ones for
        // moves without a note. If a node holds several moves, the last one gets it.
        if (game_.moves.size() > movesBefore) {
            game_.notes.resize(game_.moves.size());
            game_.notes.back() = note;
        } else if (movesBefore == 0 && !note.comment.empty()) {
            // Set after the node's properties, so a C comment wins over the text that GC gave.
            // Comments of nodes without a move are kept only before the first move.
            game_.comment = note.comment;
        }
    }

    // Looks at the first value only. Unknown names are ignored, and a missing GM or SZ is
    // accepted, since each is checked only when it appears.
    void property(const std::string& name, const std::vector<std::string>& values) {
        const std::string& v = values.front();
        if (name == "GM" && v != "4")
            return fail("not a gomoku game: GM[" + quoted(v) + "], gomoku is GM[4]");
        if (name == "SZ" && v != "20" && v != "20:20")
            return fail("board size " + quoted(v) + ": only 20x20 is played here");
        if (name == "PB") game_.black = v;
        if (name == "PW") game_.white = v;
        if (name == "RE") game_.result = v;
        // The rule should be known before the moves, because move uses it to tell whether the game
        // has already ended.
        if (name == "GC" && v.rfind("rule 1", 0) == 0) game_.rule = 1;
        // This program's records keep how the game ended after the rule's line.
        if (name == "GC" && v.rfind("rule ", 0) == 0 && v.find('\n') != std::string::npos)
            game_.comment = v.substr(v.find('\n') + 1);
        if (name == "AB" || name == "AW" || name == "AE")
            return fail("setup stones (" + name + ") are not read, only moves");
        if (name == "B" || name == "W") move(name == "B" ? 0 : 1, v);
    }

    // All checks come before the stone is placed, so the board and the list of moves stay in step.
    void move(int player, const std::string& at) {
        const size_t number     = game_.moves.size() + 1;
        const std::string which = "move " + std::to_string(number);
        // "tt" is a pass only on boards up to 19x19; here it is the corner T19.
        if (at.empty()) return fail(which + " is a pass");
        if (player != referee_.toMove())
            return fail(which + " is " + (player == 0 ? "black's" : "white's") + ", out of turn");
        // "jj" gives 9, 9 and 't' gives 19. A value of any other length becomes -1, and capitals
        // come out negative, so both fail the range check below.
        const int x = at.size() == 2 ? at[0] - 'a' : -1, y = at.size() == 2 ? at[1] - 'a' : -1;
        if (x < 0 || x >= Side || y < 0 || y >= Side)
            return fail(which + " [" + quoted(at) + "] is off the 20x20 board");
        if (!referee_.isFree(x, y)) return fail(which + " [" + at + "] is on a taken cell");
        // Asked before placing, so the move that makes the five is accepted and only a move after
        // it is refused.
        if (referee_.lastMoveWins(game_.rule))
            return fail(which + " comes after a five ended the game");
        referee_.place(x, y, player);
        game_.moves.push_back({x, y, player});
    }

    std::string_view text_;
    size_t at_ = 0;
    std::string error_;
    GameRecord game_;
    Referee referee_;
};

} // namespace

SgfReading readSgf(std::string_view text) {
    return SgfReader(text).read();
}

std::string sgfText(const GameRecord& game) {
    std::string text = "(;GM[4]FF[4]CA[UTF-8]AP[vorlane-play]SZ[20]";
    text += "PB[" + value(game.black) + "]PW[" + value(game.white) + "]";
    if (!game.result.empty()) text += "RE[" + value(game.result) + "]";
    // Must keep starting with "rule 0" or "rule 1": the reader takes the rule from this prefix and
    // the comment from after the first line break.
    text += game.rule == 0 ? "GC[rule 0: five or more in a row win" : "GC[rule 1: exactly five win";
    if (!game.comment.empty()) {
        text += '\n';
        text += value(game.comment);
    }
    text += "]\n";
    for (size_t i = 0; i < game.moves.size(); ++i) {
        const Stone& s = game.moves[i];
        text += s.player == 0 ? ";B[" : ";W[";
        // Column 9 becomes 'j', the reverse of the subtraction in move; coordinates must lie on
        // the board to give letters the reader accepts.
        text += char('a' + s.x);
        text += char('a' + s.y);
        text += ']';
        // The notes may be fewer than the moves, or none.
        if (i >= game.notes.size()) continue;
        const MoveNote& note = game.notes[i];
        if (note.bad > 0) text += "BM[" + std::to_string(note.bad) + "]";
        if (!note.comment.empty()) text += "C[" + value(note.comment) + "]\n";
    }
    return text + ")\n";
}

// Returns 0 or the errno of the first failure. With Create an existing file gives EEXIST and is
// left untouched; with Append the game is added as a further tree.
int writeSgf(const std::string& path, const GameRecord& game, SgfWrite how) {
    const int mode = how == SgfWrite::Create      ? O_CREAT | O_EXCL
                     : how == SgfWrite::Overwrite ? O_CREAT | O_TRUNC
                                                  : O_CREAT | O_APPEND;
    const int fd   = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | mode, 0644);
    if (fd < 0) return errno;
    const std::string text = sgfText(game);
    std::string_view left  = text;
    int error              = 0;
    // A write may take only part of the text, so it goes on with what is left, and one interrupted
    // by a signal is tried again. After another error the part already written stays in the file.
    while (!left.empty() && error == 0) {
        const ssize_t written = ::write(fd, left.data(), left.size());
        if (written >= 0)
            left.remove_prefix(size_t(written));
        else if (errno != EINTR)
            error = errno;
    }
    // Closing can report a write error that came late; it counts only if nothing failed before.
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

// Tries stem.sgf, then stem-2.sgf up to stem-999.sgf, and returns the path used, or an empty
// string on failure.
std::string writeSgfToNewFile(const std::string& stem, const GameRecord& game) {
    for (int n = 1; n < 1000; ++n) {
        std::string path = stem;
        if (n > 1) path += '-' + std::to_string(n);
        path += ".sgf";
        // Creating exclusively is itself the test for a free name, so two programs saving at once
        // cannot take the same file.
        const int error = writeSgf(path, game, SgfWrite::Create);
        if (error == 0) return path;
        // Only a taken name is worth another number; any other error ends the attempt.
        if (error != EEXIST) return {};
    }
    return {};
}

} // namespace vorlane::manager
