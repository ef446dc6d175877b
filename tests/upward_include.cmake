# upward_include_fails(target header): a check that <target> cannot include
# <header>, which lives in a folder above it. A source of the one line
# `#include "<header>"` is compiled with the target's include directories;
# the check passes only when the compiler says it cannot find that header,
# so that a source which fails for another reason proves nothing.
function(upward_include_fails target header)
    string(MAKE_C_IDENTIFIER "${target}_${header}" name)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/upward_include/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    # Built by the check only: a build of everything must not try it.
    add_library(${name} OBJECT EXCLUDE_FROM_ALL ${source})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    add_test(NAME upward_include.${target}.${header}
        COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${name})
    string(REPLACE "." "\\." quoted ${header})
    # GCC's words, then clang's.
    set_tests_properties(upward_include.${target}.${header} PROPERTIES
        PASS_REGULAR_EXPRESSION "${quoted}: No such file|'${quoted}' file not found"
        RESOURCE_LOCK build_tree LABELS layers TIMEOUT 120)
endfunction()
