# What `cmake --install` installs and CPack packs: the release programs with
# the README and the licence. On Linux the usual tree (bin/, share/doc/vorlane/)
# in a .tar.gz with one top folder; on Windows the programs at the top of a zip
# with README.txt and LICENSE.txt, where tournament managers look for them.
if(WIN32)
    set(program_dir .)
    configure_file(packaging/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
    # The static .exe carries the MinGW-w64 runtime: its notices go with ours.
    file(READ LICENSE licence)
    file(READ packaging/windows-notices.txt notices)
    file(WRITE ${CMAKE_BINARY_DIR}/LICENSE-with-notices.txt "${licence}${notices}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE
                 packaging/windows-notices.txt)
    configure_file(${CMAKE_BINARY_DIR}/LICENSE-with-notices.txt LICENSE.txt @ONLY
                   NEWLINE_STYLE CRLF)
    install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt DESTINATION .)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_SYSTEM_NAME windows-x64)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
else()
    set(program_dir bin)
    install(FILES README.md LICENSE DESTINATION share/doc/vorlane)
    set(CPACK_GENERATOR TGZ)
    set(CPACK_SYSTEM_NAME linux-${CMAKE_SYSTEM_PROCESSOR})
endif()

set(release_programs "")
foreach(program ${VORLANE_RELEASE_PROGRAMS})
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${program_dir})
        list(APPEND release_programs ${program})
    endif()
endforeach()
# For the archive checks of scripts/check-release.sh.
list(JOIN release_programs "\n" release_programs)
file(WRITE ${CMAKE_BINARY_DIR}/release-programs.txt "${release_programs}\n")

set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_STRIP_FILES ON)
# The file name takes the version of the build being packed, not of the last
# configure (cmake/cpack_version.cmake).
set(CPACK_VORLANE_VERSION_FILE ${version_dir}/version.txt)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_version.cmake)
include(CPack)
