// Plays sequences of manager commands, decoded from the fuzzer's bytes,
// through the real command layer in-process, beside a plain model of what
// each command does to the game. After every command the engine's board,
// stone count, side to move, rule and threat bookkeeping, and the reply
// lines, must be what the model says; any difference aborts with a short
// message, so lost or corrupted game state shows as a finding.
//
// Each line is generated with its meaning known twice over: as a command
// (the keyword and the numbers its format reads) and as a line of a BOARD
// list (the numbers "%d,%d,%d" reads, or the done line). So the model never
// parses command text, and stays in step with the engine however a BOARD
// list ends. Move requests run one synchronous depth (the fuzzing build),
// and the model accepts any free cell as the engine's move.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "input_bytes.h"
#include "protocol/command_loop.h"
#include "protocol/reply.h"
#include "support/bookkeeping_check.h"
#include "tables/table_gen.h"

namespace {

using namespace vorlane;

constexpr int Side = MaxBoardSide;

enum class Kind {
    Info,
    InfoRule,
    Start,
    Rectstart,
    Restart,
    Turn,
    Play,
    Begin,
    About,
    End,
    Board,
    Takeback,
    Unknown
};

struct Line {
    std::string text; // without its line end
    std::string end;  // "\n" or "\r\n"
    Kind kind = Kind::Unknown;
    // What the command's own format reads ("%d", "%d ,%d" or "%d,%d"); for
    // INFO rule, v[0] is the value.
    int read     = 0;
    int32_t v[2] = {};
    // As a line of a BOARD list.
    int entryRead    = 0;
    int32_t entry[3] = {};
    bool done        = false;
};

// A number as written, and whether scanning reads it (it fits in 32 bits).
struct Number {
    std::string text;
    int64_t value;
    bool fits() const {
        return value >= std::numeric_limits<int32_t>::min() &&
               value <= std::numeric_limits<int32_t>::max();
    }
};

Number number(int64_t value) {
    return {std::to_string(value), value};
}

// Mostly cells on and just off the board, sometimes numbers at or past the
// 32-bit limits, or written with a sign or leading zeros.
Number coordinate(Bytes& in) {
    const int b = in.next();
    if (b < 224) return number(b % 22 - 1);
    static const Number special[] = {
        {"-2147483648", -2147483648LL},
        {"2147483647", 2147483647LL},
        {"99999999999", 99999999999LL},
        {"-99999999999", -99999999999LL},
        {"25", 25},
        {"+3", 3},
        {"007", 7},
        {"4294967306", 4294967306LL},
    };
    return special[size_t(b) % std::size(special)];
}

Number who(Bytes& in) {
    static const int64_t values[] = {1, 2, 1, 2, 1, 2, 1, 2, 3, 0, 4, -1, 2147483648LL};
    return number(values[size_t(in.next()) % std::size(values)]);
}

// How many numbers "%d,%d"-like scanning reads from a list written with
// commas only.
int readCount(std::initializer_list<const Number*> numbers) {
    int read = 0;
    for (const Number* n : numbers) {
        if (!n->fits()) break;
        ++read;
    }
    return read;
}

// The keyword in some letter case with some separator; the longest
// separator pushes the arguments past the 255 characters a line keeps.
std::string keyword(const char* word, int style, bool* argumentsCut) {
    std::string text = word;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool upper = style % 3 == 1 || (style % 3 == 2 && i == 0);
        if (upper) text[i] = char(text[i] - 'a' + 'A');
    }
    static const char* const separators[] = {" ", " ", " ",  " ",  " ",    " ", " ", " ",
                                             "",  "",  "\t", "  ", " \t ", " ", " ", nullptr};
    const char* separator                 = separators[(style / 3) % 16];
    *argumentsCut                         = separator == nullptr;
    return text + (separator ? separator : std::string(260, ' '));
}

void setCellArguments(Line& line, Bytes& in) {
    const Number x = coordinate(in), y = coordinate(in);
    line.v[0] = int32_t(x.value);
    line.v[1] = int32_t(y.value);
    switch (in.next() % 12) {
    case 4: // the second number may follow white space
        line.text += x.text + ", " + y.text;
        line.read = readCount({&x, &y});
        break;
    case 5: // but the comma must follow the first number at once
        line.text += x.text + " ," + y.text;
        line.read = readCount({&x});
        break;
    case 6:
        line.text += x.text;
        line.read = readCount({&x});
        break;
    case 7:
        line.read = 0;
        break;
    case 8:
        line.text += x.text + "," + y.text + "!x";
        line.read = readCount({&x, &y});
        break;
    case 9:
        line.text += x.text + ";" + y.text;
        line.read = readCount({&x});
        break;
    default:
        line.text += x.text + "," + y.text;
        line.read = readCount({&x, &y});
    }
}

Line boardEntry(int x, int y, int whoValue, const std::string& end) {
    Line line;
    line.text      = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(whoValue);
    line.end       = end;
    line.entryRead = 3;
    line.entry[0]  = x;
    line.entry[1]  = y;
    line.entry[2]  = whoValue;
    return line;
}

Line randomEntry(Bytes& in, const std::string& end) {
    const Number x = coordinate(in), y = coordinate(in), w = who(in);
    Line line;
    line.end      = end;
    line.entry[0] = int32_t(x.value);
    line.entry[1] = int32_t(y.value);
    line.entry[2] = int32_t(w.value);
    switch (in.next() % 10) {
    case 6: // numbers skip leading white space; a command line may not begin with it
        line.text      = " " + x.text + "," + y.text + "," + w.text;
        line.entryRead = readCount({&x, &y, &w});
        break;
    case 7:
        line.text      = x.text + "," + y.text;
        line.entryRead = readCount({&x, &y});
        break;
    case 8:
        line.text      = x.text + "," + y.text + "," + w.text + " x";
        line.entryRead = readCount({&x, &y, &w});
        break;
    case 9:
        line.text      = x.text + ", " + y.text + " ," + w.text;
        line.entryRead = readCount({&x, &y});
        break;
    default:
        line.text      = x.text + "," + y.text + "," + w.text;
        line.entryRead = readCount({&x, &y, &w});
    }
    return line;
}

// A line that matches no keyword and holds no stone: it starts with a
// character no keyword, number or blank starts with.
Line junk(Bytes& in, const std::string& end) {
    Line line;
    line.end         = end;
    const int length = in.next();
    if (length < 32) return line; // the empty line
    line.text = std::string(1, "xyz#?!"[length % 6]);
    for (int i = 0; i < length % 40; ++i) {
        const int c = in.next();
        line.text += char(c == '\n' ? ' ' : c);
    }
    if (length >= 250) line.text += std::string(300, 'x'); // cut at 255 characters
    return line;
}

std::vector<Line> decode(Bytes& in) {
    std::vector<Line> lines;
    int fills = 0;
    while (!in.empty()) {
        const int command     = in.next();
        const int style       = in.next();
        const std::string end = style & 0x80 ? "\r\n" : "\n";
        bool cut              = false;
        Line line;
        line.end = end;
        if (command == 255) {
            static const char* const ends[] = {"END", "end", "Endgame"};
            line.kind                       = Kind::End;
            line.text                       = ends[style % 3];
            lines.push_back(line);
            continue;
        }
        switch (command % 14) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4: {
            static const std::pair<const char*, Kind> cellCommands[] = {
                {"turn", Kind::Turn},
                {"turn", Kind::Turn},
                {"turn", Kind::Turn},
                {"play", Kind::Play},
                {"takeback", Kind::Takeback}};
            const auto& [word, kind] = cellCommands[command % 14];
            line.kind                = kind;
            line.text                = keyword(word, style, &cut);
            setCellArguments(line, in);
            if (cut) line.read = 0;
            lines.push_back(line);
            break;
        }
        case 5: {
            line.kind = Kind::Board;
            line.text = keyword("board", style, &cut);
            lines.push_back(line);
            const int count = in.next();
            if (count >= 248 && fills < 2) {
                // Every cell, so that the board fills up.
                ++fills;
                for (int i = 0; i < Side * Side; ++i) {
                    const int a = i / Side, b = i % Side;
                    const int x = count & 1 ? a : b, y = count & 1 ? b : a;
                    lines.push_back(
                        boardEntry(count & 2 ? Side - 1 - x : x, y, 1 + (i + count) % 2, end));
                }
            } else {
                for (int i = 0; i < count % 24; ++i) lines.push_back(randomEntry(in, end));
            }
            static const char* const doneLines[] = {"done", "DONE", "Done", "dOnE"};
            static const char* const notDone[]   = {"done ", "don", "donex"};
            const int close                      = in.next() % 8;
            Line last;
            last.end = end;
            if (close < 4) {
                last.text = doneLines[close];
                last.done = true;
            } else if (close < 7) {
                last.text = notDone[close - 4];
            } else {
                break; // the next line ends the list, whatever it is
            }
            lines.push_back(last);
            break;
        }
        case 6:
            line.kind = Kind::Begin;
            line.text = keyword("begin", style, &cut);
            lines.push_back(line);
            break;
        case 7: {
            static const std::pair<const char*, int> sizes[] = {
                {"20", 20},          {"20", 20},   {"20", 20},      {"20", 20},
                {"15", 15},          {"4", 4},     {"5", 5},        {"25", 25},
                {"19", 19},          {"x", -1},    {"", -1},        {"2147483647", 2147483647},
                {"99999999999", -1}, {"-20", -20}, {"20 junk", 20}, {"020", 20}};
            const auto& [text, value] = sizes[size_t(in.next()) % std::size(sizes)];
            line.kind                 = Kind::Start;
            line.text                 = keyword("start", style, &cut) + text;
            line.read                 = value == -1 || cut ? 0 : 1;
            line.v[0]                 = value;
            lines.push_back(line);
            break;
        }
        case 8: {
            struct Size {
                const char* text;
                int read;
                int32_t w, h;
            };
            static const Size sizes[] = {{"20,20", 2, 20, 20},        {"20 ,20", 2, 20, 20},
                                         {"20 , 20", 2, 20, 20},      {"20, 20", 2, 20, 20},
                                         {"25,20", 2, 25, 20},        {"20,25", 2, 20, 25},
                                         {"20,19", 2, 20, 19},        {"20", 1, 20, 0},
                                         {"4,20", 2, 4, 20},          {"20,4", 2, 20, 4},
                                         {"20;20", 1, 20, 0},         {"x", 0, 0, 0},
                                         {"99999999999,20", 0, 0, 0}, {"20,99999999999", 1, 20, 0}};
            const Size& size          = sizes[size_t(in.next()) % std::size(sizes)];
            line.kind                 = Kind::Rectstart;
            line.text                 = keyword("rectstart", style, &cut) + size.text;
            line.read                 = cut ? 0 : size.read;
            line.v[0]                 = size.w;
            line.v[1]                 = size.h;
            lines.push_back(line);
            break;
        }
        case 9:
            line.kind = Kind::Restart;
            line.text = keyword("restart", style, &cut);
            lines.push_back(line);
            break;
        case 10: {
            // The value as INFO reads it: blanks skipped, a sign and digits,
            // held at the 32-bit limits, no digits reading as 0.
            static const std::pair<const char*, int32_t> rules[] = {
                {"0", 0},
                {"1", 1},
                {"1", 1},
                {"2", 2},
                {"3", 3},
                {"-1", -1},
                {"", 0},
                {"x", 0},
                {"1x", 1},
                {"+1", 1},
                {"  1", 1},
                {"99999999999", 2147483647},
                {"-99999999999", std::numeric_limits<int32_t>::min()},
                {"4294967297", 2147483647},
                {"2147483646", 2147483646}};
            static const char* const keys[] = {"rule ", "RULE ", "Rule\t"};
            const auto& [text, value]       = rules[size_t(in.next()) % std::size(rules)];
            line.text = keyword("info", style, &cut) + keys[in.next() % 3] + text;
            line.kind = cut ? Kind::Info : Kind::InfoRule;
            line.v[0] = value;
            lines.push_back(line);
            break;
        }
        case 11: {
            static const char* const others[] = {
                "timeout_turn 1000", "time_left 5",  "max_memory 0", "timeout_match 10",
                "game_type 1",       "folder C:\\x", "evaluate 3,4", "",
                "timeout_turn",      "time_left -7"};
            line.kind = Kind::Info;
            line.text = keyword("info", style, &cut) + others[in.next() % 10];
            lines.push_back(line);
            break;
        }
        case 12:
            line.kind = Kind::About;
            line.text = keyword("about", style, &cut);
            lines.push_back(line);
            break;
        case 13:
            lines.push_back(junk(in, end));
            break;
        }
    }
    return lines;
}

// --- The model and the checks.

const Line* current = nullptr; // the command being checked, for messages

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "game_fuzz: %s\n  after the command \"%s\"\n", what.c_str(),
                 current ? current->text.substr(0, 80).c_str() : "");
    std::abort();
}

std::string format(const char* f, int32_t a, int32_t b) {
    char text[64];
    std::snprintf(text, sizeof text, f, a, b);
    return text;
}

// The reply lines of one command, consumed in order by the model.
struct Replies {
    std::vector<std::string> lines;
    size_t at = 0;
    const std::string& next(const char* expected) {
        if (at == lines.size()) fail(std::string("no reply where ") + expected + " was expected");
        return lines[at++];
    }
    void expect(const std::string& line) {
        const std::string& got = next(line.c_str());
        if (got != line) fail("reply \"" + got + "\" where \"" + line + "\" was expected");
    }
};

// The line is exactly what the format prints for the numbers it holds.
bool matches(const std::string& line, const char* format, int count) {
    int32_t v[3]     = {};
    int used         = -1;
    std::string scan = std::string(format) + "%n";
    int read         = count == 1   ? std::sscanf(line.c_str(), scan.c_str(), &v[0], &used)
                       : count == 2 ? std::sscanf(line.c_str(), scan.c_str(), &v[0], &v[1], &used)
                                    : std::sscanf(line.c_str(), scan.c_str(), &v[0], &v[1], &v[2], &used);
    if (read != count || used != int(line.size())) return false;
    char text[128];
    std::snprintf(text, sizeof text, format, v[0], v[1], v[2]);
    return line == text;
}

struct Model {
    int32_t width  = 0;
    int32_t height = 0;
    bool hasBoard  = false;
    std::array<std::array<int, Side>, Side> cells{}; // [x][y]: 0, 1 own, 2 opponent
    int stones      = 0;
    int firstPlayer = 0;
    int rule        = 0;
    Replies replies;

    bool onBoard(int32_t x, int32_t y) const {
        return hasBoard && x >= 0 && y >= 0 && x < std::min(width, Side) &&
               y < std::min(height, Side);
    }
    bool isFree(int32_t x, int32_t y) const { return onBoard(x, y) && cells[x][y] == 0; }
    bool anyFree() const {
        for (int x = 0; x < Side; ++x)
            for (int y = 0; y < Side; ++y)
                if (isFree(x, y)) return true;
        return false;
    }

    void place(int x, int y, int state) {
        cells[x][y] = state;
        if (++stones == 1) firstPlayer = state - 1;
    }
    void remove(int x, int y) {
        cells[x][y] = 0;
        --stones;
    }

    void startGame() {
        if (width != Side || height != Side) {
            replies.expect("ERROR Sorry, only board 20x20 is supported.");
            return;
        }
        hasBoard    = true;
        cells       = {};
        stones      = 0;
        firstPlayer = 0;
        rule        = 0;
        if (!matches(replies.next("MESSAGE %d"), "MESSAGE %d", 1))
            fail("no build time line after a start");
        replies.expect("OK");
    }
    void prepare() {
        if (width != 0) return;
        width = height = Side;
        startGame();
    }

    void placeOwn(int32_t x, int32_t y) {
        if (isFree(x, y))
            place(x, y, 1);
        else
            replies.expect(format("ERROR my move [%d,%d]", x, y));
    }
    void placeOpponent(int32_t x, int32_t y) {
        if (isFree(x, y))
            place(x, y, 2);
        else
            replies.expect(format("ERROR opponents's move [%d,%d]", x, y));
    }
    void playOwnMove(int32_t x, int32_t y) {
        placeOwn(x, y);
        replies.expect(format("%d,%d", x, y));
    }

    // The engine's own move: depth lines, then a free cell; a refused cell
    // only when none is free, or while a refused board size is announced.
    void takeTurn() {
        if (!hasBoard) {
            replies.expect("ERROR Sorry, only board 20x20 is supported.");
            return;
        }
        std::string line = replies.next("the engine's move");
        while (matches(line, "MESSAGE pv level %d, best %d, time %d", 3))
            line = replies.next("the engine's move");
        int32_t x = 0, y = 0;
        if (line.rfind("ERROR my move [", 0) == 0) {
            if (std::sscanf(line.c_str(), "ERROR my move [%d,%d]", &x, &y) != 2 ||
                line != format("ERROR my move [%d,%d]", x, y))
                fail("malformed refusal \"" + line + "\"");
            if (isFree(x, y)) fail("the engine refused its own move on a free cell: " + line);
            if (width == Side && height == Side && anyFree())
                fail("the engine chose a taken cell although one is free: " + line);
            replies.expect(format("%d,%d", x, y));
            return;
        }
        if (!matches(line, "%d,%d", 2))
            fail("\"" + line + "\" where the engine's move was expected");
        std::sscanf(line.c_str(), "%d,%d", &x, &y);
        if (!isFree(x, y)) fail("the engine moved to a taken or off-board cell: " + line);
        place(x, y, 1);
    }

    void restart() {
        for (int x = 0; x < std::min(width, Side); ++x)
            for (int y = 0; y < std::min(height, Side); ++y)
                if (hasBoard && cells[x][y]) remove(x, y);
        replies.expect("OK");
    }

    // Carries out lines[at] (and, for BOARD, the list after it); returns
    // the index of the next command, or lines.size() + 1 when the engine
    // must have stopped (END, or the input ended inside a BOARD list).
    size_t carryOut(const std::vector<Line>& lines, size_t at) {
        const Line& line = lines[at++];
        const int32_t x = line.v[0], y = line.v[1];
        switch (line.kind) {
        case Kind::Info:
            break;
        case Kind::InfoRule:
            if (hasBoard) rule = x & 1;
            break;
        case Kind::Start:
            if (line.read == 1 && x >= 5) {
                width = height = x;
                startGame();
            } else {
                width = 0;
                replies.expect("ERROR bad START parameter");
            }
            break;
        case Kind::Rectstart:
            if (line.read == 2 && x >= 5 && y >= 5) {
                width  = x;
                height = y;
                startGame();
            } else {
                width = height = 0;
                replies.expect("ERROR bad RECTSTART parameters");
            }
            break;
        case Kind::Restart:
            prepare();
            restart();
            break;
        case Kind::Turn:
            prepare();
            if (line.read == 2 && onBoard(x, y)) {
                placeOpponent(x, y);
                takeTurn();
            } else {
                replies.expect("ERROR bad coordinates");
            }
            break;
        case Kind::Play:
            prepare();
            if (line.read == 2 && onBoard(x, y))
                playOwnMove(x, y);
            else
                replies.expect("ERROR bad coordinates");
            break;
        case Kind::Takeback:
            prepare();
            if (line.read == 2 && onBoard(x, y) && cells[x][y]) {
                remove(x, y);
                replies.expect("OK");
            } else {
                replies.expect("ERROR bad coordinates");
            }
            break;
        case Kind::Begin:
            prepare();
            takeTurn();
            break;
        case Kind::About:
            replies.expect("name=\"Vorlane\", author=\"Quillon\", version=\"1.0\", "
                           "country=\"China\", email=\"vorlane@example.com\"");
            break;
        case Kind::End:
            return lines.size() + 1;
        case Kind::Board:
            prepare();
            for (;;) {
                if (at == lines.size()) return lines.size() + 1;
                const Line& entry = lines[at++];
                const int32_t* e  = entry.entry;
                const bool stone =
                    entry.entryRead == 3 && e[0] >= 0 && e[1] >= 0 && e[0] < width && e[1] < height;
                if (stone && e[2] == 1)
                    placeOwn(e[0], e[1]);
                else if (stone && e[2] == 2)
                    placeOpponent(e[0], e[1]);
                else if (stone && e[2] == 3)
                    replies.expect(format("ERROR winning move [%d,%d]", e[0], e[1]));
                else {
                    if (!entry.done) replies.expect("ERROR x,y,who or DONE expected after BOARD");
                    break;
                }
            }
            takeTurn();
            break;
        case Kind::Unknown:
            replies.expect("UNKNOWN command");
            break;
        }
        return at;
    }
};

// The stones and the side to move are compared after every command; the
// threat bookkeeping is recomputed after those that may change the board.
void checkGame(const GameState& game, const Model& model, bool boardMayChange) {
    if (game.width != model.width || game.height != model.height)
        fail("board size " + std::to_string(game.width) + "x" + std::to_string(game.height) +
             ", expected " + std::to_string(model.width) + "x" + std::to_string(model.height));
    if (game.board.has_value() != model.hasBoard) fail("game board present or missing");
    if (!model.hasBoard) return;
    const Position& board = *game.board;
    for (int x = 0; x < Side; ++x)
        for (int y = 0; y < Side; ++y)
            if (board.cellState(makeCell(x, y)) != model.cells[x][y])
                fail("cell " + test::cellName(makeCell(x, y)) + " holds " +
                     std::to_string(board.cellState(makeCell(x, y))) + ", expected " +
                     std::to_string(model.cells[x][y]) + "\n" + test::boardText(board));
    if (board.stoneCount() != model.stones)
        fail("stone count " + std::to_string(board.stoneCount()));
    if (board.firstPlayer() != model.firstPlayer) fail("first player differs");
    if (board.sideToMove() != (model.firstPlayer + model.stones) % 2) fail("side to move differs");
    if (board.rule() != model.rule || board.tables()->rule != model.rule) fail("rule differs");
    if (board.size() != Side || board.tables()->size != Side) fail("board side differs");
    if (!boardMayChange) return;
    const std::string fault = test::bookkeepingFault(board);
    if (!fault.empty()) fail("threat bookkeeping: " + fault);
}

// The reply lines written since the last call.
std::vector<std::string> newReplies(std::FILE* stream, const char* buffer, size_t size,
                                    size_t& seen) {
    std::fflush(stream);
    std::vector<std::string> lines;
    while (seen < size) {
        const char* start = buffer + seen;
        const char* stop  = static_cast<const char*>(std::memchr(start, '\n', size - seen));
        if (!stop) fail("a reply without its line end");
        lines.emplace_back(start, stop);
        seen = size_t(stop - buffer) + 1;
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Held for the whole run, so games share tables instead of rebuilding them.
    static const auto rule0 = makeTableGen(Side, 0);
    static const auto rule1 = makeTableGen(Side, 1);

    Bytes in{data, size};
    const std::vector<Line> lines = decode(in);
    std::string text;
    for (const Line& line : lines) text += line.text + line.end;
    if (text.empty()) return 0;

    char* replyBuffer  = nullptr;
    size_t replySize   = 0;
    size_t seen        = 0;
    std::FILE* replies = open_memstream(&replyBuffer, &replySize);
    std::FILE* input   = fmemopen(text.data(), text.size(), "r");
    if (!replies || !input) std::abort();
    setReplyStream(replies);

    // One context for the run, as one engine process has.
    static const auto context = std::make_shared<EngineContext>();
    GameState game(context);
    Model model;
    size_t at       = 0;
    size_t consumed = 0;
    CommandLine commandLine;
    while (at < lines.size()) {
        current = &lines[at];
        if (!readCommandLine(input, commandLine)) fail("the engine lost a command line");
        const bool goesOn = dispatchCommand(input, commandLine, game);

        model.replies     = {newReplies(replies, replyBuffer, replySize, seen), 0};
        const size_t next = model.carryOut(lines, at);
        if (model.replies.at != model.replies.lines.size())
            fail("unexpected reply \"" + model.replies.lines[model.replies.at] + "\"");
        if (goesOn != (next <= lines.size())) fail("the command loop stopped or went on wrongly");
        if (!goesOn) break;
        for (; at < next; ++at) consumed += lines[at].text.size() + lines[at].end.size();
        if (std::ftell(input) != long(consumed))
            fail("the engine read a different number of lines");
        const Kind kind = current->kind;
        checkGame(game, model, kind != Kind::Info && kind != Kind::About && kind != Kind::Unknown);
    }
    setReplyStream(nullptr);
    std::fclose(input);
    std::fclose(replies);
    std::free(replyBuffer);
    current = nullptr;
    return 0;
}
