# score_constants_js(HEADER OUT): the text of scores.js, the score constants
# of manager/score.h as the page's module exports them, so that the page
# reads scores from the same numbers as the manager.
function(score_constants_js header out)
    file(READ ${header} text)
    set(scores "// Written from manager/score.h at build time; it says what the numbers mean.\n")
    foreach(constant DecisiveScore ScoreLimit)
        if(NOT text MATCHES "constexpr int ${constant} *= *([0-9]+);")
            message(FATAL_ERROR "${header} has no ${constant}")
        endif()
        string(APPEND scores "export const ${constant} = ${CMAKE_MATCH_1};\n")
    endforeach()
    set(${out} "${scores}" PARENT_SCOPE)
endfunction()
