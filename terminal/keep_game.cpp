/*
 * Stores one game as SGF and returns the sentence to show for it, naming a fresh file after the
 * local time when no collection is given.
 */
#include "terminal/keep_game.h"

#include <cstring>
#include <ctime>

#include "manager/sgf.h"

namespace vorlane::terminal {

std::string keepGame(const manager::Game& game, const std::string& collection) {
    if (game.referee.moves().empty()) return {};
    if (!collection.empty()) {
        const int error = manager::writeSgf(collection, game.record(), manager::SgfWrite::Append);
        return error == 0 ? "Game saved to " + collection + "."
                          : "Cannot write " + collection + ": " + std::strerror(error) + ".";
    }
    const std::time_t now = std::time(nullptr);
    char stem[64];
    std::strftime(stem, sizeof stem, "vorlane-%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string path = manager::writeSgfToNewFile(stem, game.record());
    // An empty path is the sign of failure here, so this message can give no reason, unlike the
    // one for a collection.
    return path.empty() ? "Cannot write " + std::string(stem) + ".sgf in this directory."
                        : "Game saved to " + path + ".";
}

} // namespace vorlane::terminal
