/*
 * Turns the argument list into the Options that the rest of the program runs on, and builds the
 * --help text. readOptions walks the arguments and passes options to a callback, which stores the
 * value or returns false for a name it does not know. Checks that concern two options, and
 * defaults that depend on what was given, come after the walk, so the order of the options on the
 * command line does not matter to them. Bad input leaves as std::invalid_argument.
 */
#include "terminal/options.h"

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "manager/command_line.h"
#include "manager/engine_channel.h"
#include "manager/thinking_time.h"
#include "terminal/screen.h"

namespace vorlane::terminal {

namespace {

const char* const UsageText =
    "usage: vorlane-play [--human black|white|none] [--engine CMD] [--rule 0|1]\n"
    "                    [--level N | --time MS] [--margin MS] [--save FILE]\n"
    "       vorlane-play --review FILE.sgf [--time MS] [--engine CMD] [--rule 0|1]\n"
    "                    [--from N] [--to N] [--margin MS] [--save FILE]\n"
    "       vorlane-play --version\n"
    "\n"
    "Plays gomoku against the engine in the terminal, or, with --human none (the\n"
    "default when standard input is not a terminal), lets two engines play.\n"
    "  --human   your colour (black moves first; default black on a terminal)\n"
    "  --engine  the engine's command line (default: pbrain-vorlane beside this\n"
    "            program)\n"
    "  --rule    0: five or more in a row win (default); 1: exactly five\n"
    "  --level   {levels}\n"
    "  --time    the engine's thinking time per move in ms, 100 or more; every\n"
    "            move, the first included, is searched for about this long\n"
    "  --margin  how much later than its time limit (thinking time plus the\n"
    "            engine's reserve) a move may come before the engine has\n"
    "            failed, in ms (default 3000)\n"
    "  --save    add every game to FILE, an SGF collection (without it, games\n"
    "            lost by an engine's failure or left unfinished go to new\n"
    "            vorlane-YYYYMMDD-HHMMSS.sgf files here)\n"
    "\n"
    "With --review the engine reviews the game of an SGF file: it searches every\n"
    "position for --time ms (default 1000) and prints, move by move, its score\n"
    "from black's side, the move it would have played, and marks where a move\n"
    "threw the game away. --rule defaults to the file's; --from and --to take\n"
    "move numbers (1 is the first move) to review part of the game; --save\n"
    "writes the game to a new SGF file with the engine's view as a comment on\n"
    "each move.\n";

} // namespace

// The level list is put in at run time so that the help follows the level table. UsageText must
// keep its {levels} slot: without it find returns npos and replace throws std::out_of_range. The
// 12 is the column at which the option descriptions start.
std::string usage() {
    std::string text         = UsageText;
    const std::string levels = "how long the engine thinks per move: " + levelList() +
                               " (default " + std::to_string(DefaultLevel) +
                               "); a number or a name";
    const std::string_view slot = "{levels}";
    return text.replace(text.find(slot), slot.size(), hanging(levels, 12, 79));
}

Options parseOptions(int argc, char** argv, bool inputIsTerminal, bool outputIsTerminal) {
    Options options;
    // Kept as a word until all arguments are read, so that an explicit --human replaces the
    // default and both go through the same check below.
    std::string human = inputIsTerminal ? "black" : "none";
    bool rangeGiven   = false;
    // --time and --level set the same field, so the later of the two on the command line wins.
    readOptions(argc, argv, options.help, options.version,
                [&](std::string_view option, const std::string& value) {
                    if (option == "--human")
                        human = value;
                    else if (option == "--engine")
                        options.engine = commandWords(value);
                    else if (option == "--rule") {
                        options.settings.rule = numberIn(option, value, 0, 1);
                        options.ruleGiven     = true;
                    } else if (option == "--review")
                        options.review = value;
                    else if (option == "--from") {
                        // No game has more moves than the board has cells. The lower bound of 1
                        // keeps 0 free to mean, in reviewLast, that no --to was given.
                        options.reviewFirst = numberIn(option, value, 1, Side * Side);
                        rangeGiven          = true;
                    } else if (option == "--to") {
                        options.reviewLast = numberIn(option, value, 1, Side * Side);
                        rangeGiven         = true;
                    } else if (option == "--time")
                        options.settings.thinkingMs = parseThinkingMs(value);
                    else if (option == "--level")
                        options.settings.thinkingMs = parseLevel(value);
                    else if (option == "--margin")
                        options.settings.marginMs = numberIn(option, value, 0, 3600000);
                    else if (option == "--save")
                        options.save = value;
                    else
                        return false;
                    return true;
                });
    // The flag is needed because the values cannot tell: --from 1 is the same as the default.
    if (rangeGiven && options.review.empty())
        throw std::invalid_argument("--from and --to go with --review");
    // A reviewLast of 0 is skipped, so --from 30 alone passes. --from 30 --to 20 is refused, while
    // --from 30 --to 30 reviews a single move.
    if (options.reviewLast != 0 && options.reviewLast < options.reviewFirst)
        throw std::invalid_argument("--to comes before --from");
    if (human == "black")
        options.human = 0;
    else if (human == "white")
        options.human = 1;
    else if (human == "none")
        options.human = -1;
    else
        throw std::invalid_argument("--human takes black, white or none");
    if (options.engine.empty()) options.engine = {engineBesideThisProgram()};
    const char* noColour = std::getenv("NO_COLOR");
    // NO_COLOR counts only when it is set and not empty: NO_COLOR=1 turns colour off, NO_COLOR=
    // leaves it on for a terminal.
    options.colour       = outputIsTerminal && !(noColour && *noColour);
    return options;
}

} // namespace vorlane::terminal
