// The page's files, embedded in the program at build time (embed_page.cmake
// writes them out as a C++ source), so that vorlane-web is one file and no
// request path ever reaches the file system.
#pragma once

#include <span>
#include <string_view>

namespace vorlane::web {

struct PageFile {
    std::string_view path; // "/index.html", "/board.js", ...
    std::string_view type; // its Content-Type
    std::string_view body;
};

std::span<const PageFile> pageFiles();

} // namespace vorlane::web
