/*
 * Joins a column letter and a row number, checking neither's range.
 */
#include "manager/cell_name.h"

namespace vorlane::manager {

std::string cellName(int x, int y) {
    return char('A' + x) + std::to_string(y);
}

} // namespace vorlane::manager
