/*
 * Runs a terminal session in which one loop gives the turn either to the engine or to the person,
 * until the person quits, input ends or an interrupt arrives. Moves from both sides go through the
 * same game object, and its over flag stops the engine from being asked again. Handlers mostly
 * report by setting a note, which the next redraw shows under the board. An engine failure becomes
 * a forfeit and leaves the session running, so that a new game can start a fresh process.
 */
#include "play/interactive.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <stdexcept>

#include <termios.h>
#include <unistd.h>

#include "play/board_view.h"
#include "play/game.h"
#include "play/interrupt.h"

namespace vorlane::play {

namespace {

constexpr const char* Help =
    "Moves: x,y as in the protocol (x the column 0-19 from the left, y the row 0-19 from\n"
    "the top), or the column letter and the row number: A is x 0, T is x 19, so K10 is\n"
    "10,10. Commands: undo (take back your last move and the engine's reply), new,\n"
    "swap (change colours), rule 0|1 (0: five or more win, 1: exactly five; starts a new\n"
    "game), time MS (the engine's time per move), save FILE (SGF), help, quit.";

// Text of blanks alone gives an empty string. The carriage return is dropped too, so lines that
// end in CR LF still match the commands.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Holds the state that outlives a single game: the person's colour, the engine process and a
// private copy of the options. Rule and time commands change that copy, so the new values also
// apply to later games of the session.
class Session {
  public:
    explicit Session(const Options& options) : options_(options), human_(options.human) {}

    // The engine moves without a prompt whenever the game is open and it is not the person's turn.
    // Once the game is over the loop always prompts, whoever would be next, so that new, undo or
    // quit can be typed.
    int run() {
        bool running = newGame();
        while (running && !interrupted()) {
            if (!game_.over && game_.referee.toMove() != human_) {
                engineMove();
                continue;
            }
            draw();
            std::printf("%s > ", game_.over ? "game over" : prompt().c_str());
            std::fflush(stdout);
            std::string line;
            // The second interrupt check drops a line that was read while the interrupt came in,
            // so it is not carried out as a command.
            if (!std::getline(std::cin, line) || interrupted()) break;
            running = handle(trimmed(line));
        }
        std::puts("");
        if (engine_) engine_->end();
        // The pointer is null here only when the latest attempt to start an engine threw, which is
        // the one case for status 1.
        return engine_ ? 0 : 1;
    }

  private:
    std::string prompt() const {
        return std::string(ColourName[human_]) + (human_ == 0 ? " X" : " O") + " to move";
    }

    // A new game; a failed engine is replaced by a fresh process first.
    bool newGame() {
        game_.clear();
        game_.rule = options_.settings.rule;
        note_ = "New game: you play " + std::string(ColourName[human_]) + ". Type help for help.";
        try {
            if (!engine_ || engine_->failed()) {
                // Dropping the old engine first leaves the pointer null if the constructor throws,
                // and run() derives its exit status from that.
                engine_.reset();
                engine_ = std::make_unique<EnginePlayer>(options_.engine);
            }
        } catch (const std::runtime_error& error) {
            std::fprintf(stderr, "vorlane-play: %s\n", error.what());
            return false;
        }
        const bool started      = engine_->startGame(options_.settings);
        game_.names[human_]     = "you";
        game_.names[1 - human_] = engine_->name();
        // The names have to be set by now, because the forfeit text quotes them. The result is
        // still true: the session goes on with a game that is already over, and new then replaces
        // the failed engine.
        if (!started) engineFailed(1 - human_);
        return true;
    }

    // Draws first, so the person's own move is on the screen while the engine thinks, and the
    // depth lines are then printed below it. The next redraw clears those lines on a terminal, so
    // the last one is kept for the note.
    void engineMove() {
        const int player = game_.referee.toMove();
        draw();
        std::printf("%s is thinking (%d ms a move)...\n", engine_->name().c_str(),
                    options_.settings.timeMs);
        std::fflush(stdout);
        std::string depth;
        const auto move = engine_->move(game_.referee, player, [&](std::string_view message) {
            depth = depthText(message);
            std::printf("  %s\n", depth.c_str());
            std::fflush(stdout);
        });
        // Checked before the missing move is judged, so an interrupted search is not recorded as a
        // forfeit by the engine.
        if (interrupted()) return;
        // What was typed while the engine thought was typed without seeing
        // its move.
        ::tcflush(0, TCIFLUSH);
        if (!move) {
            engineFailed(player);
            return;
        }
        game_.play(move->first, move->second);
        char took[32];
        std::snprintf(took, sizeof took, "%.0f ms", engine_->replyMs());
        note_ = engine_->name() + " played " + cellName(move->first, move->second) + " (" +
                std::to_string(move->first) + "," + std::to_string(move->second) + ") after " +
                took + (depth.empty() ? "" : "; " + depth) + ".";
        if (game_.over) gameOver();
    }

    // The engine lost by its failure; the game is saved whatever was asked.
    void engineFailed(int player) {
        // The forfeit comes first because gameOver builds its note and the saved record from the
        // result it sets.
        game_.forfeit(player, engine_->failure());
        gameOver(options_.save.empty() ? failureFileName() : options_.save);
    }

    // Replaces whatever note the caller had set with the ending and the result. An empty path
    // falls back to the save option, and if that is empty too nothing is written.
    void gameOver(const std::string& path = {}) {
        note_                  = game_.ending + " " + game_.resultLine() + ".";
        const std::string file = path.empty() ? options_.save : path;
        if (!file.empty()) {
            note_ += '\n';
            note_ += saved(file);
        }
        note_ += "\nType new, undo or quit.";
    }

    std::string saved(const std::string& path) const {
        return saveSgf(path, game_.record()) ? "Game saved to " + path + "."
                                             : "Cannot write " + path + ".";
    }

    void draw() const {
        // Home, clear: each screen replaces the last on a terminal.
        if (::isatty(1)) std::fputs("\x1b[H\x1b[2J", stdout);
        std::printf("You (%s, %s) against %s, rule %d, %d ms a move\n\n", ColourName[human_],
                    human_ == 0 ? "X" : "O", engine_->name().c_str(), game_.rule,
                    options_.settings.timeMs);
        std::fputs(boardText(game_.referee, game_.win, options_.colour).c_str(), stdout);
        std::printf("\n%s\n", note_.c_str());
    }

    // Carries out one line the person typed; false to quit.
    bool handle(const std::string& line) {
        // Only the first word selects a command, and the rest is kept whole, so "save my game.sgf"
        // writes to "my game.sgf". Text that matches no command is passed on as a full line to be
        // read as a move.
        const size_t blank     = line.find(' ');
        const std::string word = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : trimmed(line.substr(blank));
        if (word == "quit" || word == "exit" || word == "q") return false;
        if (word == "help" || word == "?")
            note_ = Help;
        else if (word == "new")
            return newGame();
        else if (word == "undo")
            undo();
        else if (word == "swap")
            return swap();
        else if (word == "rule")
            return setRule(rest);
        else if (word == "time")
            setTime(rest);
        else if (word == "save")
            note_ = rest.empty() ? "save needs a file name: save FILE" : saved(rest);
        else
            playerMove(line);
        return true;
    }

    // The order of the tests matters: the bounds are checked before isFree is asked about the
    // cell, and play() is reached only with a free cell on the board in an open game. The engine's
    // answer is not started here; the loop in run() sees that the turn has passed.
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
            note_ = "You played " + cellName(cell->first, cell->second) + ".";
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
        // The loop below relies on this: with at least one stone of the person's on the board it
        // is sure to stop before the list runs empty. An opening move by the engine alone
        // therefore cannot be taken back.
        if (std::none_of(moves.begin(), moves.end(),
                         [&](const Stone& s) { return s.player == human_; })) {
            note_ = "Nothing to take back.";
            return;
        }
        std::string undone;
        bool personsUndone = false;
        while (!personsUndone) {
            // A copy, since the stone leaves the list before its player and cell are used below.
            const Stone last = moves.back();
            // The engine is told while the referee still holds the stone, and the board follows
            // only if the engine agrees. If the engine fails here, the stone stays and the game is
            // forfeited.
            if (!engine_->takeBack(game_.referee)) {
                engineFailed(1 - human_);
                return;
            }
            game_.takeBack();
            // After black by the person and white by the engine, the first pass removes white and
            // the second black. If the person's own move ended the game, a single pass is enough.
            personsUndone = personsUndone || last.player == human_;
            undone += (undone.empty() ? "" : " and ") + cellName(last.x, last.y);
        }
        note_ = "Took back " + undone + ".";
    }

    // The engine takes over the person's side, or a new game starts.
    bool swap() {
        // Commands are read on the person's turn or after the end, so in an open game the flip
        // leaves the engine to move and run() calls it next. The stones stay where they are.
        human_ = 1 - human_;
        if (game_.over || game_.referee.moves().empty() || engine_->failed()) return newGame();
        game_.names[human_]     = "you";
        game_.names[1 - human_] = engine_->name();
        note_                   = "You now play " + std::string(ColourName[human_]) + ".";
        return true;
    }

    bool setRule(const std::string& value) {
        if (value != "0" && value != "1") {
            note_ = "rule takes 0 (five or more win) or 1 (exactly five win).";
            return true;
        }
        // Stored before newGame(), which copies the rule into the game and hands the settings to
        // the engine.
        options_.settings.rule = value[0] - '0';
        if (!newGame()) return false;
        // If the engine failed to start the game, the note already tells of the forfeit and must
        // not be overwritten.
        if (!game_.over)
            note_ = value == "0" ? "Rule 0: five or more win. New game."
                                 : "Rule 1: exactly five win. New game.";
        return true;
    }

    void setTime(const std::string& value) {
        char* end;
        const long ms = std::strtol(value.c_str(), &end, 10);
        if (value.empty() || *end != '\0' || ms < 1 || ms > 3600000) {
            note_ = "time takes the engine's time per move in ms, 1 to 3600000.";
            return;
        }
        // Kept in the settings for later games and the screen's header, and also sent to the
        // running engine so that the current game follows it.
        options_.settings.timeMs = int(ms);
        engine_->setTime(int(ms));
        note_ = "The engine now has " + value + " ms a move.";
    }

    Options options_;
    int human_;
    std::unique_ptr<EnginePlayer> engine_;
    Game game_;
    std::string note_; // what happened last, shown under the board
};

} // namespace

int playInteractive(const Options& options) {
    Session session(options);
    return session.run();
}

} // namespace vorlane::play
