#include "terminal/interactive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "manager/cell_name.h"
#include "manager/depth_line.h"
#include "manager/game.h"
#include "manager/game_core.h"
#include "manager/game_engines.h"
#include "manager/task_loop.h"
#include "manager/thinking_time.h"
#include "terminal/board_view.h"
#include "terminal/interrupt.h"
#include "terminal/keep_game.h"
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
    "  level N     {levels}\n"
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

// The carriage return counts as blank, so a line ended with CR LF compares equal to a plain one.
// Text of blanks alone gives an empty string; "  K10 " has first 2 and last 4, hence a length of 4
// - 2 + 1 = 3.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Keys such as the arrows send escape sequences, which shown back would
// move the cursor and spoil the screen.
bool hasControlBytes(const std::string& text) {
    // The cast keeps bytes of 128 and above, as in UTF-8 text, from turning negative where char is
    // signed and so passing for control bytes. 127 is the delete character.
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
    const std::string levels = "the engine's time by level: " + levelList();
    for (const auto& [slot, part] :
         {std::pair<std::string_view, std::string>{"{levels}", hanging(levels, 14, 79)},
          {"{scores}", ScoreLegend}})
        text.replace(text.find(slot), slot.size(), part);
    return text;
}

// One word the person can type; handle checks takesArgument and shows usage when the argument is
// missing or unexpected.
struct Command {
    const char* word;
    const char* usage;
    bool takesArgument;
};

// Words are in lower case because handle lowers what was typed before it compares. A new word also
// needs its own branch in handle, whose last else treats whatever is left as save.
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

// Starts with a space because it is appended to the sentence already in note_.
const char* const OverlineRemark = " Six or more in a row do not win under rule 1.";

// A sentence of a refusal's line: "K10 is taken" is shown "K10 is taken.".
std::string sentence(const std::string& line) {
    if (line.empty()) return line;
    std::string text = line + ".";
    text[0]          = char(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// The game against the engine that the command line asks for.
GameSetup setupOf(const Options& options) {
    GameSetup setup;
    setup.human    = options.human;
    setup.settings = options.settings;
    setup.person   = "you";
    return setup;
}

// The game against the engine at the terminal: the game core, one engine,
// and the screen. Engine tasks run inline, reading the person's typing
// meanwhile. The core's setup is the game's: a new game keeps what the
// person changed of it.
class TerminalGame {
  public:
    explicit TerminalGame(const Options& options)
        : options_(options), core_(setupOf(options)), engines_(options.engine, interrupted) {
        tasks_.next     = std::bind_front(&TerminalGame::nextTask, this);
        tasks_.said     = [this] { draw(status_, prompt_); };
        tasks_.waiting  = [this] { lookAtInput(status_, prompt_); };
        tasks_.ran      = std::bind_front(&TerminalGame::taskRan, this);
        tasks_.reported = std::bind_front(&TerminalGame::taskReported, this);
    }

    int run() {
        newGame(core_.setup());
        for (;;) {
            runTasks(core_, engines_, tasks_);
            if (interrupted() || endAfterMove_ || cannotStart_) break;
            draw();
            std::string line;
            const Typed typed = input_.wait(std::chrono::hours(1), line);
            if (typed == Typed::End || typed == Typed::Interrupt) break;
            if (typed != Typed::Line) continue;
            const bool paged = !page_.empty();
            page_.clear();
            // Enter on a page of text only goes back to the board.
            if (paged && trimmed(line).empty()) continue;
            if (!handle(trimmed(line))) break;
        }
        return finish();
    }

  private:
    // The person's colour as an index: 0 plays X, 1 plays O. 1 - human() is therefore the engine's
    // colour, and both index the names and ColourName.
    int human() const { return core_.setup().human; }
    const Game& game() const { return core_.game(); }
    std::string engineName() const { return game().names[1 - human()]; }

    // Ends the engine; the exit status.
    int finish() {
        // The game is saved before the engine is stopped, and the message is held back so that it
        // is printed below the last screen.
        std::string farewell = keepUnfinished();
        if (interrupted()) {
            draw("Stopping the engine...", "");
            std::fflush(stdout);
        }
        std::printf("\n%s%s", farewell.c_str(), farewell.empty() ? "" : "\n");
        std::fflush(stdout);
        engines_.clear();
        // Asked again after the engine was cleared, so an interrupt during the stop counts too.
        // 130 is the shell's convention for a program ended by Ctrl-C, 128 plus signal number 2,
        // and it takes precedence over a failed start.
        if (interrupted()) return 130;
        return cannotStart_ ? 1 : 0;
    }

    // An unfinished game with moves is saved before it is left.
    std::string keepUnfinished() const {
        // A finished game was dealt with in gameOver and must not be written a second time. Call
        // this before core_.newGame, which replaces the game to be saved. An empty answer from
        // keepGame is passed on, so callers show no line about saving.
        if (game().over) return {};
        const std::string saved = keepGame(game(), options_.save);
        return saved.empty() ? saved : "Left unfinished. " + saved;
    }

    // A new game of the setup (a copy: it is often the core's own); its
    // engine starts with the first task.
    bool newGame(GameSetup setup, const std::string& before = {}) {
        core_.newGame(setup);
        page_.clear();
        note_ = (before.empty() ? "" : before + "\n") + "New game: you play " +
                ColourName[human()] + ". Type help for help.";
        return true;
    }

    // The next engine task, and what the engine does told; nothing once the
    // program is to end.
    std::optional<EngineTask> nextTask() {
        if (interrupted() || endAfterMove_) return std::nullopt;
        auto task = core_.takeTask();
        if (!task) return task;
        prompt_.clear();
        switch (task->kind) {
        case EngineTask::Kind::Start:
            status_ = "Starting a game with " + engineName() + " (it has " +
                      std::to_string(StartTimeout.count()) + " s to answer)...";
            break;
        case EngineTask::Kind::Move:
            status_ = engineName() + " is thinking (" + std::to_string(task->settings.thinkingMs) +
                      " ms a move); Ctrl-C stops it.";
            prompt_ = "(what you type now is ignored)";
            break;
        case EngineTask::Kind::TakeBack:
            status_ = engineName() + " is taking the moves back; Ctrl-C stops it.";
            break;
        case EngineTask::Kind::Review:
        case EngineTask::Kind::Hint:
            return task;
        }
        draw(status_, prompt_);
        return task;
    }

    // Between a task's run and its report: false leaves it unreported and
    // ends the program (Ctrl-C, or an engine that cannot be run). A
    // take-back cut short by Ctrl-C is reported all the same.
    bool taskRan(const EngineTask& task, const TaskOutcome& outcome) {
        wasOver_ = game().over;
        if (task.kind == EngineTask::Kind::Start) {
            if (interrupted()) return false;
            if (engines_.engine(0)) return true;
            std::printf("\n");
            std::fprintf(stderr, "vorlane-play: %s\n", outcome.failure.c_str());
            cannotStart_ = true;
            return false;
        }
        if (task.kind != EngineTask::Kind::Move) return true;
        if (interrupted()) return false;
        // Typing begun while the engine thought would otherwise be joined,
        // unseen, to the next line.
        typedWhileThinking_ = trimmed(input_.takeUnfinishedLine());
        while (lookAtInput(status_, prompt_)) {
        }
        if (outcome.move) {
            const auto [x, y] = *outcome.move;
            char took[32];
            std::snprintf(took, sizeof took, "%.0f ms", engines_.engine(0)->replyMs());
            note_ = engineName() + " played " + cellName(x, y) + " (" + std::to_string(x) + "," +
                    std::to_string(y) + ") after " + took + ".";
        }
        return true;
    }

    // After a task's report: a game it ended is told, and what came of a move.
    void taskReported(const EngineTask& task, const TaskOutcome& outcome, bool) {
        if (game().over && !wasOver_) gameOver();
        if (task.kind != EngineTask::Kind::Move) return;
        if (outcome.move && !game().over && game().overline) note_ += OverlineRemark;
        if (!typedWhileThinking_.empty())
            note_ += "\nWhat you were typing while it thought was dropped: " +
                     printable(typedWhileThinking_.substr(0, 20)) + ".";
        if (endAfterMove_) note_ += "\nThe input has ended.";
    }

    // While the engine thinks: a line typed is answered at once, the end of
    // input ends the program after the move, a resize redraws. False when
    // nothing new came.
    bool lookAtInput(const std::string& status, const std::string& prompt) {
        std::string line;
        // A wait of zero only polls and does not hold up the engine's run. An interrupt falls
        // under default; the callers find it through interrupted().
        switch (input_.wait(milliseconds(0), line)) {
        case Typed::Line:
            if (!trimmed(line).empty())
                note_ = "The engine is thinking; your input was ignored: " +
                        printable(trimmed(line).substr(0, 20));
            break;
        case Typed::End:
            // A repeated end of input counts as nothing new, so the loop in engineMove that calls
            // until false cannot spin on it.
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

    // The game ended; one lost by an engine's failure is saved whatever was asked.
    void gameOver() {
        note_ = game().ending + " " + game().resultLine() + ".";
        // A game that ended by play is kept here only when a save file was named; otherwise the
        // person can still type save, which also works after the end.
        if (game().forfeited() || !options_.save.empty()) {
            const std::string saved = keepGame(game(), options_.save);
            if (!saved.empty()) note_ += "\n" + saved;
        }
        note_ += "\nType new, undo or quit.";
    }

    std::vector<std::string> heading() const {
        const char* mark[2] = {"X", "O"};
        return {"You: " + std::string(ColourName[human()]) + " " + mark[human()],
                engineName() + ": " + ColourName[1 - human()] + " " + mark[1 - human()],
                game().rule == 0 ? "Rule 0: five or more win" : "Rule 1: exactly five win",
                "Thinking: " + std::to_string(core_.setup().settings.thinkingMs) + " ms a move"};
    }

    // The screen as the person is asked for a line.
    void draw() const {
        draw(game().over ? "Game over: type new, undo or quit." : "Your move, or help.",
             game().over ? "game over > " : prompt());
    }

    void draw(const std::string& status, const std::string& promptLine) const {
        std::vector<std::string> depths;
        for (const SearchLine& line : core_.searchLines()) depths.push_back(line.text);
        ScreenContent content;
        content.referee    = &game().referee;
        content.win        = game().win;
        content.colour     = options_.colour;
        content.heading    = heading();
        content.note       = note_;
        content.depthTitle = engineName() + "'s view, black's side:";
        content.depths     = depths;
        content.page       = page_;
        content.status     = status;
        content.prompt     = promptLine;
        std::fputs(screenText(content, terminalSize()).c_str(), stdout);
        std::fflush(stdout);
    }

    std::string prompt() const {
        return std::string(ColourName[human()]) + (human() == 0 ? " X" : " O") + " to move > ";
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
            return newGame(core_.setup(), keepUnfinished());
        else if (word == "undo")
            undo();
        else if (word == "swap")
            swap();
        else if (word == "rule")
            return setRule(rest);
        else if (word == "time" || word == "level")
            setThinkingTime(word, rest);
        else
            save(rest, word == "save!");
        return true;
    }

    // The terminal's words for a refusal, with its commands where they help.
    std::string refusalText(const Refusal& refusal, const std::string& typed) const {
        // Only the off-board answer uses typed, so undo and swap can pass an empty string.
        switch (refusal.reason) {
        case Refused::OffBoard:
            return typed + " is off the board: columns A-T (x 0-19), rows 0-19.";
        case Refused::GameOver:
            return "The game is over: type new, undo or quit.";
        case Refused::EngineFailed:
            return "The engine has failed; type new for a new game.";
        default:
            return sentence(refusal.message);
        }
    }

    void playerMove(const std::string& text) {
        const auto cell = parseCell(text);
        if (!cell) {
            // The text can be shown as it is, since handle has already turned away lines with
            // control bytes.
            note_ = "Neither a move nor a command: " + text.substr(0, 20) + " (type help).";
            return;
        }
        if (const auto refusal = core_.move(cell->first, cell->second)) {
            note_ = refusalText(*refusal, text);
            return;
        }
        // The engine's reply is not asked for here; run finds it as a task on its next round.
        // gameOver replaces this note if the move ended the game.
        note_ = "You played " + cellName(cell->first, cell->second) + ".";
        if (game().over)
            gameOver();
        else if (game().overline)
            note_ += OverlineRemark;
    }

    // Takes back moves until the person is to move again, having taken back
    // one of theirs: after the engine's reply that is the last pair.
    void undo() {
        if (const auto refusal = core_.undo()) {
            note_ = refusalText(*refusal, "");
            return;
        }
        const std::string undone = core_.note();
        runTasks(core_, engines_, tasks_);
        if (interrupted() || cannotStart_ || game().forfeited()) return;
        note_ = undone;
    }

    // The engine takes over the person's side, or a new game starts.
    void swap() {
        const bool newGame = core_.swapStartsOver();
        if (const auto refusal = core_.swap()) {
            note_ = refusalText(*refusal, "");
            return;
        }
        note_ = newGame ? "New game: you play " + std::string(ColourName[human()]) +
                              ". Type help for help."
                        : "You now play " + std::string(ColourName[human()]) + ".";
    }

    bool setRule(const std::string& value) {
        if (value != "0" && value != "1") {
            note_ = "Usage: rule 0|1 (0: five or more win, 1: exactly five win).";
            return true;
        }
        const std::string kept = keepUnfinished();
        GameSetup setup        = core_.setup();
        setup.settings.rule    = value[0] - '0';
        newGame(setup);
        note_ = (kept.empty() ? "" : kept + "\n") +
                (value == "0" ? "Rule 0: five or more win. New game."
                              : "Rule 1: exactly five win; six or more win nothing. New game.");
        return true;
    }

    void setThinkingTime(const std::string& word, const std::string& value) {
        try {
            const int ms = word == "time" ? parseThinkingMs(value) : parseLevel(value);
            core_.setThinkingTime(ms);
            note_ = "The engine now thinks " + std::to_string(ms) + " ms a move.";
        } catch (const std::invalid_argument& error) {
            note_ = std::string("Not changed: ") + error.what() + ".";
        }
    }

    void save(const std::string& path, bool overwrite) {
        if (game().referee.moves().empty()) {
            note_ = "No moves to save.";
            return;
        }
        // The result is 0 or an errno value. With Create, EEXIST means the file was left alone,
        // and the note names the command that overwrites it.
        const int error =
            writeSgf(path, game().record(), overwrite ? SgfWrite::Overwrite : SgfWrite::Create);
        if (error == 0)
            note_ = "Game saved to " + path + ".";
        else if (error == EEXIST)
            note_ = path + " exists; not saved (save! " + path + " overwrites it).";
        else
            note_ = "Cannot write " + path + ": " + std::strerror(error) + ".";
    }

    const Options options_;
    GameCore core_;
    GameEngines engines_;
    TerminalInput input_;
    TaskShell tasks_;             // the engine tasks' side of the terminal
    std::string status_, prompt_; // what the running task shows the person
    bool wasOver_ = false;        // the game was over before the task's report
    std::string typedWhileThinking_;
    std::string note_;          // what happened last, shown beside the board
    std::string page_;          // help, shown in place of the board until the next line
    bool endAfterMove_ = false; // the input ended while the engine thought
    bool cannotStart_  = false; // the engine's program could not be run
};

} // namespace

// Returns the exit status chosen by finish: 0, 1 if the engine could not be started, or 130 after
// an interrupt.
int playInteractive(const Options& options) {
    TerminalGame game(options);
    return game.run();
}

} // namespace vorlane::terminal
