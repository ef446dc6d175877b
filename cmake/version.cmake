# Script (cmake -P) run at every build: writes the version of the programs to
# OUTPUT_DIR/version.h and OUTPUT_DIR/version.txt, each only when it changed,
# so that a new commit renames the build without rebuilding more than needs it.
#
# The version is PROJECT_VERSION, followed by "+" and `git describe` unless the
# tree is exactly the release tag vPROJECT_VERSION: 1.0 for a release,
# 1.0+3c68477 (1.0+3c68477-dirty with uncommitted changes) before the first
# tag, 1.0+v1.0-5-g3c68477 five commits after it. Without git it is
# PROJECT_VERSION alone.
cmake_minimum_required(VERSION 3.25)

set(version ${PROJECT_VERSION})
if(GIT_EXECUTABLE)
    execute_process(
        COMMAND ${GIT_EXECUTABLE} describe --tags --match "v[0-9]*" --always --dirty
        WORKING_DIRECTORY ${SOURCE_DIR}
        OUTPUT_VARIABLE describe
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed
        ERROR_QUIET)
    if(NOT failed AND describe AND NOT describe STREQUAL "v${PROJECT_VERSION}")
        set(version ${PROJECT_VERSION}+${describe})
    endif()
endif()

file(CONFIGURE OUTPUT ${OUTPUT_DIR}/version.txt CONTENT "@version@\n" @ONLY)
file(CONFIGURE OUTPUT ${OUTPUT_DIR}/version.h @ONLY CONTENT [[
// Written by cmake/version.cmake at every build.
#pragma once

namespace vorlane {
inline constexpr char Version[] = "@version@";
}
]])
