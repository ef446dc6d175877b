#include "terminal/interactive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "manager/board_view.h"
#include "manager/depth_line.h"
#include "manager/game.h"
#include "manager/thinking_time.h"
#include "terminal/interrupt.h"
#include "terminal/screen.h"
#include "terminal/terminal_input.h"

namespace vorlane::terminal {

namespace {

using std::chrono::milliseconds;

constexpr const char* Help =
    "Moves: x,y as the protocol has them (x the column 0-19 from the left, y the row 0-19 "
    "from the top), or the column letter and the row number: K10 is 10,10.\n"
    "Commands, in either case:\n"
    "  undo        take back your last move and the engine's reply\n"
    "  new         a new game      swap  change colours with the engine   help, quit\n"
    "  rule 0|1    0: five or more win; 1: exactly five (six wins nothing); new game\n"
    "  level N     the engine's thinking time per move by level: 1 blitz 200 ms,\n"
    "              2 quick 500 ms, 3 steady 1000 ms, 4 strong 3000 ms, 5 deep 10 s\n"
    "  time MS     the engine's thinking time per move in ms, 100 or more: it\n"
    "              searches about this long for every move, its first one included\n"
    "  save FILE   save the game as SGF; refuses a file that exists (save! FILE\n"
    "              overwrites it)\n"
    "While the engine thinks, a line you type is ignored and you are told so, as is "
    "typing not ended with Enter when its move comes; Ctrl-D ends the program after "
    "the engine's move, Ctrl-C at once.\n"
    "{scores}\n"
    "Saving: with --save FILE every game is added to FILE (an SGF collection); without "
    "it a game lost by an engine's failure, and one left unfinished by quit, new or "
    "rule, go to a new file vorlane-YYYYMMDD-HHMMSS.sgf here.\n"
    "Press Enter to go back to the board.";

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Keys such as the arrows send escape sequences, which shown back would
// move the cursor and spoil the screen.
bool hasControlBytes(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

std::string printable(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
}

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string helpText() {
    std::string text(Help);
    const std::string_view slot = "{scores}";
    return text.replace(text.find(slot), slot.size(), ScoreLegend);
}

struct Command {
    const char* word;
    const char* usage;
    bool takesArgument;
};

constexpr Command Commands[] = {
    {"quit", "quit", false},
    {"exit", "exit", false},
    {"q", "q", false},
    {"help", "help", false},
    {"?", "?", false},
    {"new", "new", false},
    {"undo", "undo", false},
    {"swap", "swap", false},
    {"rule", "rule 0|1", true},
    {"time", "time MS (100 or more)", true},
    {"level", "level 1-5", true},
    {"save", "save FILE", true},
    {"save!", "save! FILE", true},
};

const char* const OverlineRemark = " Six or more in a row do not win under rule 1.";

class Session {
  public:
    explicit Session(const Options& options) : options_(options), human_(options.human) {}

    int run() {
        bool running = newGame();
        while (running && !interrupted() && !endAfterMove_) {
            if (!game_.over && game_.referee.toMove() != human_) {
                engineMove();
                continue;
            }
            draw();
            std::string line;
            const Typed typed = input_.wait(std::chrono::hours(1), line);
            if (typed == Typed::End || typed == Typed::Interrupt) break;
            if (typed != Typed::Line) continue;
            const bool paged = !page_.empty();
            page_.clear();
            // Enter on a page of text only goes back to the board.
            if (paged && trimmed(line).empty()) continue;
            running = handle(trimmed(line));
        }
        return finish();
    }

  private:
    std::string engineName() const { return engine_ ? engine_->name() : "the engine"; }

    // Ends the engine; the exit status.
    int finish() {
        std::string farewell = keepUnfinished();
        if (interrupted()) {
            draw("Stopping the engine...", "");
            std::fflush(stdout);
        }
        std::printf("\n%s%s", farewell.c_str(), farewell.empty() ? "" : "\n");
        std::fflush(stdout);
        const bool started = engine_ != nullptr;
        if (engine_) engine_->end();
        engine_.reset();
        if (interrupted()) return 130;
        return started ? 0 : 1;
    }

    // An unfinished game with moves is saved before it is left.
    std::string keepUnfinished() const {
        if (game_.over) return {};
        const std::string saved = keepGame(game_, options_.save);
        return saved.empty() ? saved : "Left unfinished. " + saved;
    }

    // A new game; a failed engine is replaced by a fresh process first.
    bool newGame(const std::string& before = {}) {
        game_.clear();
        game_.rule = options_.settings.rule;
        depths_.clear();
        page_.clear();
        note_ = (before.empty() ? "" : before + "\n") + "New game: you play " + ColourName[human_] +
                ". Type help for help.";
        try {
            if (!engine_ || engine_->failed()) {
                engine_.reset();
                draw("Starting the engine...", "");
                engine_ = std::make_unique<EnginePlayer>(options_.engine, interrupted);
            }
        } catch (const std::runtime_error& error) {
            std::printf("\n");
            std::fprintf(stderr, "vorlane-play: %s\n", error.what());
            return false;
        }
        draw("Starting a game with " + engineName() + " (it has " +
                 std::to_string(StartTimeout.count()) + " s to answer)...",
             "");
        const bool started = engine_->startGame(options_.settings);
        if (interrupted()) return false;
        game_.names[human_]     = "you";
        game_.names[1 - human_] = engine_->name();
        if (!started) engineFailed(1 - human_);
        return true;
    }

    void engineMove() {
        const int player = game_.referee.toMove();
        depths_.clear();
        const std::string name     = engine_->name();
        const std::string thinking = name + " is thinking (" +
                                     std::to_string(options_.settings.thinkingMs) +
                                     " ms a move); Ctrl-C stops it.";
        const std::string waiting = "(what you type now is ignored)";
        draw(thinking, waiting);
        const auto onMessage = [&](std::string_view message) {
            depths_.push_back(depthText(message, name));
            draw(thinking, waiting);
        };
        const auto move = engine_->move(game_.referee, player, onMessage,
                                        [&] { lookAtInput(thinking, waiting); });
        if (interrupted()) return;
        // Typing begun while the engine thought would otherwise be joined,
        // unseen, to the next line.
        const std::string unfinished = trimmed(input_.takeUnfinishedLine());
        while (lookAtInput(thinking, waiting)) {
        }
        if (!move) {
            engineFailed(player);
        } else {
            game_.play(move->first, move->second);
            char took[32];
            std::snprintf(took, sizeof took, "%.0f ms", engine_->replyMs());
            note_ = name + " played " + cellName(move->first, move->second) + " (" +
                    std::to_string(move->first) + "," + std::to_string(move->second) + ") after " +
                    took + "." + (game_.overline ? OverlineRemark : "");
            if (game_.over) gameOver();
        }
        if (!unfinished.empty())
            note_ += "\nWhat you were typing while it thought was dropped: " +
                     printable(unfinished.substr(0, 20)) + ".";
        if (endAfterMove_) note_ += "\nThe input has ended.";
    }

    // While the engine thinks: a line typed is answered at once, the end of
    // input ends the program after the move, a resize redraws. False when
    // nothing new came.
    bool lookAtInput(const std::string& status, const std::string& prompt) {
        std::string line;
        switch (input_.wait(milliseconds(0), line)) {
        case Typed::Line:
            if (!trimmed(line).empty())
                note_ = "The engine is thinking; your input was ignored: " +
                        printable(trimmed(line).substr(0, 20));
            break;
        case Typed::End:
            if (endAfterMove_) return false;
            endAfterMove_ = true;
            note_         = "End of input: vorlane-play ends after the engine's move.";
            break;
        case Typed::Resize:
            break;
        default:
            return false;
        }
        draw(status, prompt);
        return true;
    }

    // The engine lost by its failure; the game is saved whatever was asked.
    void engineFailed(int player) {
        game_.forfeit(player, engine_->failure());
        gameOver();
    }

    void gameOver() {
        note_ = game_.ending + " " + game_.resultLine() + ".";
        if (game_.forfeited() || !options_.save.empty()) {
            const std::string saved = keepGame(game_, options_.save);
            if (!saved.empty()) note_ += "\n" + saved;
        }
        note_ += "\nType new, undo or quit.";
    }

    std::vector<std::string> heading() const {
        const char* mark[2] = {"X", "O"};
        return {"You: " + std::string(ColourName[human_]) + " " + mark[human_],
                engineName() + ": " + ColourName[1 - human_] + " " + mark[1 - human_],
                game_.rule == 0 ? "Rule 0: five or more win" : "Rule 1: exactly five win",
                "Thinking: " + std::to_string(options_.settings.thinkingMs) + " ms a move"};
    }

    // The screen as the person is asked for a line.
    void draw() const {
        draw(game_.over ? "Game over: type new, undo or quit." : "Your move, or help.",
             game_.over ? "game over > " : prompt());
    }

    void draw(const std::string& status, const std::string& promptLine) const {
        ScreenContent content;
        content.referee    = &game_.referee;
        content.win        = game_.win;
        content.colour     = options_.colour;
        content.heading    = heading();
        content.note       = note_;
        content.depthTitle = engineName() + "'s view, its side:";
        content.depths     = depths_;
        content.page       = page_;
        content.status     = status;
        content.prompt     = promptLine;
        std::fputs(screenText(content, terminalSize()).c_str(), stdout);
        std::fflush(stdout);
    }

    std::string prompt() const {
        return std::string(ColourName[human_]) + (human_ == 0 ? " X" : " O") + " to move > ";
    }

    // Carries out one line the person typed; false to quit.
    bool handle(const std::string& line) {
        if (line.empty()) return true; // the prompt again
        if (hasControlBytes(line)) {
            note_ = "Ignored a line with control keys in it (" + printable(line.substr(0, 20)) +
                    "); type a move or a command.";
            return true;
        }
        const size_t blank     = line.find(' ');
        const std::string word = lowered(line.substr(0, blank));
        const std::string rest = blank == std::string::npos ? "" : trimmed(line.substr(blank));
        const Command* command = nullptr;
        for (const Command& c : Commands)
            if (word == c.word) command = &c;
        if (!command) {
            playerMove(line);
            return true;
        }
        if (command->takesArgument == rest.empty()) {
            note_ = std::string("Usage: ") + command->usage + ".";
            return true;
        }
        if (word == "quit" || word == "exit" || word == "q") return false;
        if (word == "help" || word == "?")
            page_ = helpText();
        else if (word == "new")
            return newGame(keepUnfinished());
        else if (word == "undo")
            undo();
        else if (word == "swap")
            return swap();
        else if (word == "rule")
            return setRule(rest);
        else if (word == "time" || word == "level")
            setThinkingTime(word, rest);
        else
            save(rest, word == "save!");
        return true;
    }

    void playerMove(const std::string& text) {
        const auto cell = parseCell(text);
        if (!cell) {
            note_ = "Neither a move nor a command: " + text.substr(0, 20) + " (type help).";
        } else if (game_.over) {
            note_ = "The game is over: type new, undo or quit.";
        } else if (cell->first < 0 || cell->first >= Side || cell->second < 0 ||
                   cell->second >= Side) {
            note_ = text + " is off the board: columns A-T (x 0-19), rows 0-19.";
        } else if (!game_.referee.isFree(cell->first, cell->second)) {
            note_ = cellName(cell->first, cell->second) + " is taken.";
        } else {
            game_.play(cell->first, cell->second);
            note_ = "You played " + cellName(cell->first, cell->second) + "." +
                    (game_.overline ? OverlineRemark : "");
            if (game_.over) gameOver();
        }
    }

    // Takes back moves until the person is to move again, having taken back
    // one of theirs: after the engine's reply that is the last pair.
    void undo() {
        if (engine_->failed()) {
            note_ = "The engine has failed; type new for a new game.";
            return;
        }
        const auto& moves = game_.referee.moves();
        if (std::none_of(moves.begin(), moves.end(),
                         [&](const Stone& s) { return s.player == human_; })) {
            note_ = "Nothing to take back.";
            return;
        }
        std::string undone;
        bool personsUndone = false;
        while (!personsUndone) {
            const Stone last = moves.back();
            if (!engine_->takeBack(game_.referee)) {
                engineFailed(1 - human_);
                return;
            }
            game_.takeBack();
            personsUndone = personsUndone || last.player == human_;
            undone += (undone.empty() ? "" : " and ") + cellName(last.x, last.y);
        }
        note_ = "Took back " + undone + ".";
    }

    // The engine takes over the person's side, or a new game starts.
    bool swap() {
        human_ = 1 - human_;
        if (game_.over || game_.referee.moves().empty() || engine_->failed()) return newGame();
        game_.names[human_]     = "you";
        game_.names[1 - human_] = engine_->name();
        note_                   = "You now play " + std::string(ColourName[human_]) + ".";
        return true;
    }

    bool setRule(const std::string& value) {
        if (value != "0" && value != "1") {
            note_ = "Usage: rule 0|1 (0: five or more win, 1: exactly five win).";
            return true;
        }
        const std::string kept = keepUnfinished();
        options_.settings.rule = value[0] - '0';
        if (!newGame(kept)) return false;
        if (!game_.over)
            note_ = (kept.empty() ? "" : kept + "\n") +
                    (value == "0" ? "Rule 0: five or more win. New game."
                                  : "Rule 1: exactly five win; six or more win nothing. New game.");
        return true;
    }

    void setThinkingTime(const std::string& word, const std::string& value) {
        try {
            const int ms = word == "time" ? parseThinkingMs(value) : parseLevel(value);
            options_.settings.thinkingMs = ms;
            engine_->setThinkingTime(ms);
            note_ = "The engine now thinks " + std::to_string(ms) + " ms a move.";
        } catch (const std::invalid_argument& error) {
            note_ = std::string("Not changed: ") + error.what() + ".";
        }
    }

    void save(const std::string& path, bool overwrite) {
        if (game_.referee.moves().empty()) {
            note_ = "No moves to save.";
            return;
        }
        const int error =
            writeSgf(path, game_.record(), overwrite ? SgfWrite::Overwrite : SgfWrite::Create);
        if (error == 0)
            note_ = "Game saved to " + path + ".";
        else if (error == EEXIST)
            note_ = path + " exists; not saved (save! " + path + " overwrites it).";
        else
            note_ = "Cannot write " + path + ": " + std::strerror(error) + ".";
    }

    Options options_;
    int human_;
    std::unique_ptr<EnginePlayer> engine_;
    TerminalInput input_;
    Game game_;
    std::string note_;                // what happened last, shown beside the board
    std::vector<std::string> depths_; // the engine's depth lines of its last or current move
    std::string page_;                // help, shown in place of the board until the next line
    bool endAfterMove_ = false;       // the input ended while the engine thought
};

} // namespace

int playInteractive(const Options& options) {
    Session session(options);
    return session.run();
}

} // namespace vorlane::terminal
