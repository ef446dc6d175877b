// fake_engine: a scripted stand-in for an engine, for vorlane-play's tests.
//
//   fake_engine [--hang=COMMAND] LOG REPLY...
//
// Appends every line it reads to the file LOG ("-": none) and answers the
// protocol's commands plainly (START and the others with OK, ABOUT with a
// name). Each move request (BEGIN, TURN, the end of a BOARD list) gets the
// next REPLY: its lines separated by '|' ("MESSAGE hi|11,11"), where a
// part "sleep=MS" waits that long instead of printing ("sleep=500|9,9"), a
// part "line=N" prints a line of N bytes ("MESSAGE xxx…"), "free" plays the
// first cell, row by row from 0,0, that its board has free (so that both
// engines of a game may be given the same replies), "endless" writes one
// line that never ends and "flood" MESSAGE lines without end, and '~'
// stands for a blank; or "crash" (killed by SIGKILL), "exit" (exit status
// 3), "silent" (no reply at all).
// It exits with status 9 when a request finds no reply left. With --hang it
// stops reading and answering at the first line that starts with COMMAND
// ('~' for a blank, "INFO~rule"), as a hung engine does, and sleeps for
// ten minutes unless it is killed.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace {

bool startsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A reply given on a command line split at blanks has '~' for them.
std::string blanked(std::string text) {
    std::replace(text.begin(), text.end(), '~', ' ');
    return text;
}

// The cell of a "x,y" line, or of a BOARD line "x,y,colour".
std::pair<int, int> cellOf(const std::string& text) {
    int x = -1, y = -1;
    std::sscanf(text.c_str(), "%d,%d", &x, &y);
    return {x, y};
}

} // namespace

int main(int argc, char** argv) {
    std::string hangOn;
    if (argc > 1 && startsWith(argv[1], "--hang=")) {
        hangOn = blanked(argv[1] + 7);
        ++argv;
        --argc;
    }
    FILE* log = std::string(argv[1]) == "-" ? nullptr : std::fopen(argv[1], "a");
    int next  = 2;
    std::set<std::pair<int, int>> taken; // the stones on the board, as its lines told it
    auto move = [&] {
        if (next >= argc) std::exit(9);
        const std::string reply = argv[next++];
        if (reply == "crash") std::raise(SIGKILL);
        if (reply == "exit") std::exit(3);
        if (reply == "silent") {
            std::this_thread::sleep_for(std::chrono::seconds(60));
            std::exit(0);
        }
        size_t from = 0;
        while (from <= reply.size()) {
            const size_t end       = std::min(reply.find('|', from), reply.size());
            const std::string part = reply.substr(from, end - from);
            from                   = end + 1;
            if (startsWith(part, "sleep="))
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(part.c_str() + 6)));
            else if (startsWith(part, "line="))
                std::cout << "MESSAGE " << std::string(std::atoi(part.c_str() + 5) - 8, 'x')
                          << std::endl;
            else if (part == "free") {
                std::pair<int, int> cell{0, 0};
                while (taken.count(cell))
                    cell = cell.first < 19 ? std::pair{cell.first + 1, cell.second}
                                           : std::pair{0, cell.second + 1};
                taken.insert(cell);
                std::cout << cell.first << "," << cell.second << std::endl;
            } else if (part == "endless")
                for (const std::string chunk(1 << 20, 'x');;) std::cout << chunk << std::flush;
            else if (part == "flood") {
                // Whole blocks of lines, faster than a reader takes them.
                std::string block;
                while (block.size() < (1 << 20)) block += "MESSAGE flood\n";
                for (;;) std::cout << block << std::flush;
            } else {
                if (std::isdigit(static_cast<unsigned char>(part[0]))) taken.insert(cellOf(part));
                std::cout << blanked(part) << std::endl;
            }
        }
    };
    for (std::string line; std::getline(std::cin, line);) {
        if (log) {
            std::fprintf(log, "%s\n", line.c_str());
            std::fflush(log);
        }
        if (!hangOn.empty() && startsWith(line, hangOn.c_str())) {
            std::this_thread::sleep_for(std::chrono::minutes(10));
            return 0;
        }
        if (startsWith(line, "START") || startsWith(line, "RESTART")) taken.clear();
        if (startsWith(line, "TURN ")) taken.insert(cellOf(line.substr(5)));
        if (startsWith(line, "TAKEBACK ")) taken.erase(cellOf(line.substr(9)));
        if (std::isdigit(static_cast<unsigned char>(line[0]))) taken.insert(cellOf(line));
        if (startsWith(line, "START") || startsWith(line, "RESTART") ||
            startsWith(line, "TAKEBACK"))
            std::cout << "OK" << std::endl;
        else if (startsWith(line, "ABOUT"))
            std::cout << R"(name="Fake", version="1")" << std::endl;
        else if (startsWith(line, "BEGIN") || startsWith(line, "TURN") || line == "DONE")
            move();
        else if (startsWith(line, "END"))
            return 0;
        else if (!startsWith(line, "INFO") && !startsWith(line, "BOARD") &&
                 line.find(',') == std::string::npos)
            std::cout << "UNKNOWN command" << std::endl;
    }
    return 0;
}
