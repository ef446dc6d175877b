# Writes the in-browser build's site into OUTPUT: the web board's page
# (PAGE_FILES, names under PAGE_DIR separated by commas) but its api.js,
# the files of SITE_DIR (the worker, the game module's loader, the service
# worker and the manifest), scores.js from SCORE_HEADER, and the game module
# WASM. The service worker's cache is named after a hash of the whole site,
# so that a changed site replaces what browsers keep of the last one.
include(${CMAKE_CURRENT_LIST_DIR}/../web/score_constants.cmake)
string(REPLACE "," ";" PAGE_FILES "${PAGE_FILES}")
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT})

set(site_files "")
foreach(name ${PAGE_FILES})
    if(name STREQUAL "api.js")
        continue()
    endif()
    file(READ ${PAGE_DIR}/${name} body)
    if(name STREQUAL "index.html")
        string(REPLACE "<link rel=\"icon\"" "<link rel=\"manifest\" href=\"manifest.webmanifest\">\n<link rel=\"icon\""
            body "${body}")
    endif()
    file(WRITE ${OUTPUT}/${name} "${body}")
    list(APPEND site_files ${name})
endforeach()
foreach(name api.js game_worker.js game_module.js wasi.js manifest.webmanifest)
    file(COPY_FILE ${SITE_DIR}/${name} ${OUTPUT}/${name})
    list(APPEND site_files ${name})
endforeach()
score_constants_js(${SCORE_HEADER} scores)
file(WRITE ${OUTPUT}/scores.js "${scores}")
get_filename_component(wasm_name ${WASM} NAME)
file(COPY_FILE ${WASM} ${OUTPUT}/${wasm_name})
list(APPEND site_files scores.js ${wasm_name})

set(hashes "")
foreach(name ${site_files})
    file(SHA256 ${OUTPUT}/${name} hash)
    string(APPEND hashes ${hash})
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 version)
list(TRANSFORM site_files PREPEND "'./")
list(TRANSFORM site_files APPEND "'")
list(JOIN site_files ", " file_list)
file(READ ${SITE_DIR}/sw.js worker)
string(REPLACE "@VERSION@" ${version} worker "${worker}")
string(REPLACE "@FILES@" "'./', ${file_list}" worker "${worker}")
file(WRITE ${OUTPUT}/sw.js "${worker}")
