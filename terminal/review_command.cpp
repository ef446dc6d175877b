/*
 * Reviews a recorded game: reads and replays the file, has one engine search its positions, prints
 * a table of the moves and, with --save, writes an annotated copy. The file, the range and the
 * name to save under are checked before the engine is created, so bad input ends with status 2 and
 * no search. A review cut short by an interrupt or an engine failure still prints and saves the
 * moves it finished, and its status tells how it ended.
 */
#include "terminal/review_command.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

#include "manager/cell_name.h"
#include "manager/game.h"
#include "manager/sgf.h"
#include "terminal/interrupt.h"

namespace vorlane::terminal {

namespace {

// No game record comes near this; a larger file is something else.
constexpr off_t MaxFileBytes = 1 << 20;

// A bad file or range: the one line vorlane-play prints for it.
struct BadInput : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// The checks on the file come before it is opened: a pipe or a device could block or never end,
// and the size limit bounds what is read into memory. Exactly 1048576 bytes still pass.
std::string readFile(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
        throw BadInput("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw BadInput(path + " is not a file");
    if (info.st_size > MaxFileBytes) throw BadInput(path + " is over 1 MiB: no game record");
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // A failed open, as of a file without read permission, shows here, since stat succeeds on such
    // a file.
    if (!in && !in.eof()) throw BadInput("cannot read " + path);
    return text;
}

// The game of the file under the rule it is reviewed with.
GameRecord readGame(const Options& options) {
    SgfReading read = readSgf(readFile(options.review));
    if (!read.error.empty()) throw BadInput(options.review + ": " + read.error);
    GameRecord& game = read.game;
    if (game.moves.empty()) throw BadInput(options.review + ": the game has no moves");
    // From here on game.rule is the rule of the whole review: the replay below, the engine's
    // settings and the printed heading take it from the record.
    if (options.ruleGiven) game.rule = options.settings.rule;
    // The file's rule let every move through; another rule may end it sooner.
    Referee referee;
    // The test looks at the position before move i + 1 is placed, so a five made by the last move
    // is accepted. If move 9 makes a five and the file goes on, the loop stops at i = 9 and names
    // move 10.
    for (size_t i = 0; i < game.moves.size(); ++i) {
        if (i > 0 && referee.lastMoveWins(game.rule))
            throw BadInput(options.review + ": move " + std::to_string(i + 1) +
                           " comes after a five ended the game under rule " +
                           std::to_string(game.rule));
        referee.place(game.moves[i].x, game.moves[i].y, game.moves[i].player);
    }
    // The range can be checked only now that the length of the game is known. A reviewLast of 0 is
    // never greater than n and so passes as the game's last move.
    const size_t n = game.moves.size();
    for (const auto& [option, number] :
         {std::pair("--from", options.reviewFirst), std::pair("--to", options.reviewLast)})
        if (size_t(number) > n)
            throw BadInput(options.review + " has " + std::to_string(n) + " moves; " + option +
                           " " + std::to_string(number) + " is beyond them");
    return game;
}

// Where the review stands, on standard error.
class Progress {
  public:
    explicit Progress(int thinkingMs)
        : bar_(::isatty(2) != 0), thinkingMs_(thinkingMs), start_(Clock::now()) {}
    // Erases the bar, which has no newline of its own, so that the next output starts on a clean
    // line.
    ~Progress() {
        if (bar_) std::fputs("\r\033[K", stderr);
    }

    // total must not be 0, as it divides below. With 10 of 40 positions done in 12000 ms, one
    // takes 1200 ms, the 30 left about 36 s, and 5 of the 20 marks are filled.
    void show(size_t done, size_t total) {
        const double spentMs =
            std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
        // Until a position is done, the thinking time is the best guess of one.
        const double eachMs = done == 0 ? thinkingMs_ : spentMs / double(done);
        const long leftS    = std::lround(eachMs * double(total - done) / 1000);
        if (!bar_) {
            std::fprintf(stderr, "position %zu of %zu reviewed, about %ld s left\n", done, total,
                         leftS);
            return;
        }
        constexpr size_t Width = 20;
        // The division rounds down, so the bar is full only when every position is done.
        const size_t filled    = done * Width / total;
        std::fprintf(stderr, "\r\033[K[%s%s] position %zu of %zu, about %ld s left",
                     std::string(filled, '#').c_str(), std::string(Width - filled, '-').c_str(),
                     done, total, leftS);
        std::fflush(stderr);
    }

  private:
    using Clock = std::chrono::steady_clock;
    bool bar_;
    int thinkingMs_;
    Clock::time_point start_;
};

std::string padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// What the look back from the first won position found, in a sentence.
std::string traceBackText(const TraceBack& t) {
    std::string text = "The engine first saw " + std::string(ColourName[t.winner]) +
                       " winning by force after move " + std::to_string(t.firstSeen) +
                       "; searched again at " + std::to_string(t.thinkingMs) + " ms, ";
    // With firstSeen 24, earliest 20 and searched 5 this reads "the win was there from move 20 on
    // (5 positions looked at)".
    text += t.earliest == t.firstSeen
                ? "the position before it showed no forced win yet"
                : "the win was there from move " + std::to_string(t.earliest) + " on (" +
                      std::to_string(t.searched) + " positions looked at)";
    // A losingMove of 0 means that no move is blamed, and the sentence ends without one.
    if (t.losingMove > 0) text += ": move " + std::to_string(t.losingMove) + " lost the game";
    return text + ".";
}

} // namespace

// One row a move, then the look back if there was one, the summary and a legend. The widths given
// to padded are those of the heading's columns, so a change to one needs the other. padded never
// cuts, so a longer text pushes the rest of its row to the right.
std::string reviewTable(const Review& review) {
    std::string text = "move  player  played  engine  score (black's side)       depths  mark\n";
    for (const ReviewedMove& move : review.moves) {
        char number[16];
        std::snprintf(number, sizeof number, "%4d  ", move.number);
        text += number;
        text += padded(move.played.player == 0 ? "black" : "white", 8);
        text += padded(cellName(move.played.x, move.played.y), 8);
        text += padded(
            move.before.best ? cellName(move.before.best->first, move.before.best->second) : "-",
            8);
        const ReadScore read = readView(move.before);
        text += padded(blackScoreInWords(read.score), 27);
        // A score read from two depths shows both, as 11+12; one read from a single depth shows
        // that number alone.
        text += padded(!read.score ? "-"
                       : read.depths.first == read.depths.second
                           ? std::to_string(read.depths.second)
                           : std::to_string(read.depths.first) + "+" +
                                 std::to_string(read.depths.second),
                       8);
        text += markName(move.mark);
        // The comparisons rely on the order of Mark's values: those from Inaccuracy to Blunder are
        // the ones graded by cost. A cost of 0.126 is shown as 13 %.
        if (move.cost && move.mark >= Mark::Inaccuracy && move.mark <= Mark::Blunder)
            text += " (cost " + std::to_string(int(std::lround(*move.cost * 100))) + " %)";
        while (text.back() == ' ') text.pop_back();
        text += '\n';
    }
    if (review.traceBack) text += traceBackText(*review.traceBack) + "\n";
    text += reviewSummary(review) + "\n";
    char legend[512];
    // The percentages come from the constants themselves, so the legend follows when a threshold
    // is changed.
    std::snprintf(
        legend, sizeof legend,
        "A score is the mean of the engine's last two depths (odd and even depths lean\n"
        "opposite ways), or the last alone once the game is decided. A move's cost is\n"
        "the drop of its player's expected result: an inaccuracy cost %d %% or more, a\n"
        "mistake %d %%, a blunder %d %%. A losing move let the other side win by force;\n"
        "before a missed win the engine saw a forced win for the player, after it none.\n",
        int(InaccuracyCost * 100), int(MistakeCost * 100), int(BlunderCost * 100));
    return text + legend;
}

int reviewFile(const Options& options) {
    GameRecord game;
    try {
        game = readGame(options);
        // Looked at first, so that a name already taken does not cost a whole review. The write at
        // the end still uses Create, in case the file has appeared in the meantime.
        if (!options.save.empty() && ::access(options.save.c_str(), F_OK) == 0)
            throw BadInput(options.save + " exists; --save writes a new file");
    } catch (const BadInput& error) {
        std::fprintf(stderr, "vorlane-play: %s\n", error.what());
        return 2;
    }
    EnginePlayer engine(options.engine, interrupted);
    if (engine.failed()) {
        std::fprintf(stderr, "vorlane-play: %s\n", engine.failure().c_str());
        return 1;
    }
    Settings settings = options.settings;
    // The record's rule already includes --rule when it was given; options.settings alone would
    // miss the rule of the file.
    settings.rule     = game.rule;
    const MoveRange range{size_t(options.reviewFirst), size_t(options.reviewLast)};
    // last is for the heading only; range goes to reviewGame with its 0 unchanged.
    const size_t n = game.moves.size(), last = range.last == 0 ? n : range.last;
    const std::string moves = range.first == 1 && last == n
                                  ? std::to_string(n) + " moves"
                                  : "moves " + std::to_string(range.first) + " to " +
                                        std::to_string(last) + " of " + std::to_string(n);
    std::printf("Reviewing %s: %s (black) against %s (white),\n%s, rule %d, %d ms a position\n",
                options.review.c_str(), game.black.empty() ? "?" : game.black.c_str(),
                game.white.empty() ? "?" : game.white.c_str(), moves.c_str(), game.rule,
                settings.thinkingMs);
    // Piped output is buffered, so without this the heading could appear long after the progress
    // lines on standard error.
    std::fflush(stdout);
    Review review;
    {
        // The block ends the bar's life before the results are printed, so that its destructor
        // cannot erase a line of them.
        Progress progress(settings.thinkingMs);
        review = reviewGame(engine, settings, game.moves, range,
                            [&](size_t done, size_t total) { progress.show(done, total); });
    }
    engine.end();
    if (!review.engine.empty()) std::printf("The view of %s:\n", review.engine.c_str());
    if (!review.moves.empty()) std::fputs(reviewTable(review).c_str(), stdout);
    const std::string done =
        review.moves.empty() ? "" : " after move " + std::to_string(review.moves.back().number);
    int status = 0;
    // An interrupt is asked about before a failure, so when both are present the status is 130.
    if (interrupted()) {
        std::printf("The review was interrupted%s.\n", done.c_str());
        status = 130;
    } else if (!review.failure.empty()) {
        std::printf("The review stopped%s: %s.\n", done.c_str(), review.failure.c_str());
        status = 1;
    }
    if (!options.save.empty() && !review.moves.empty()) {
        const int error = writeSgf(options.save, annotatedRecord(game, review, settings.thinkingMs),
                                   SgfWrite::Create);
        // A failed write turns a status of 0 into 1, but leaves the 130 or 1 of a review that was
        // cut short.
        if (error != 0) {
            std::printf("Could not write %s: %s\n", options.save.c_str(), std::strerror(error));
            return status == 0 ? 1 : status;
        }
        std::printf("The annotated game is in %s.\n", options.save.c_str());
    }
    return status;
}

} // namespace vorlane::terminal
