# The zip for Windows users: it unpacks into one folder holding the stripped
# programs, a README.txt written for Windows users and the licence, both with
# CR LF line ends. Each program carries a version resource and a manifest.
# The zip is reproducible: every time in it is SOURCE_DATE_EPOCH, taken from
# the environment, else from the last commit, else from the changelog's latest
# entry (CPackProject.cmake). SHA256SUMS stands beside it.

set(ship_dir ${PROJECT_BINARY_DIR}/ship)
# The zip's file name, and the folder it unpacks into.
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(folder ${CPACK_PACKAGE_FILE_NAME})
set(programs parlour memprobe)
set(descriptions "Ice-cream parlour dialogue" "Largest memory block probe")

# Each program carries its version, for Explorer's Details, and a manifest.
enable_language(RC)
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/lodziarnia.manifest)
foreach(NAME DESCRIPTION IN ZIP_LISTS programs descriptions)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${ship_dir}/${NAME}.rc @ONLY)
    target_sources(${NAME} PRIVATE ${ship_dir}/${NAME}.rc)
    set_property(SOURCE ${ship_dir}/${NAME}.rc APPEND PROPERTY OBJECT_DEPENDS ${MANIFEST})
endforeach()

# The stripped copies that ship. strip writes the time into a program's
# header unless told a time: the same as the linker's, none.
set(shipped "")
foreach(program IN LISTS programs)
    set(copy ${ship_dir}/bin/${program}.exe)
    add_custom_command(OUTPUT ${copy}
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${ship_dir}/bin
                       COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
                               ${CMAKE_STRIP} -o ${copy} $<TARGET_FILE:${program}>
                       DEPENDS ${program}
                       VERBATIM)
    list(APPEND shipped ${copy})
endforeach()
add_custom_target(ship ALL DEPENDS ${shipped})

# Text for Windows users, with the line ends their editors expect.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${ship_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${ship_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
install(PROGRAMS ${shipped} DESTINATION ${folder})
install(FILES ${ship_dir}/README.txt ${ship_dir}/LICENSE.txt DESTINATION ${folder})

# Each program, as built and as shipped, must be a console program of the
# target's width that needs no DLL beyond Windows' own, hardened as Windows
# hardens, with its version and manifest; the shipped one stripped too.
if(BUILD_TESTING)
    math(EXPR bits "${CMAKE_SIZEOF_VOID_P} * 8")
    foreach(program IN LISTS programs)
        foreach(copy built shipped)
            set(file $<TARGET_FILE:${program}>)
            set(stripped OFF)
            if(copy STREQUAL shipped)
                set(file ${ship_dir}/bin/${program}.exe)
                set(stripped ON)
            endif()
            add_test(NAME ${program}.windows_program.${copy}
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=${file} -DBITS=${bits} -DSTRIPPED=${stripped}
                             -DOBJDUMP=${CMAKE_OBJDUMP} -DWINDRES=${CMAKE_RC_COMPILER}
                             -DVERSION=${PROJECT_VERSION} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE
                             -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsProgram.cmake)
        endforeach()
    endforeach()
endif()

# CPack installs into a staging folder, from which PackageZip.cmake makes the
# zip: CPack's own zip follows the order of the folder on disk and records the
# builder's account.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake)
set(CPACK_LODZIARNIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_package(Git QUIET)
set(CPACK_LODZIARNIA_GIT "${GIT_EXECUTABLE}")
set(CPACK_LODZIARNIA_FOLDER ${folder})
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PackageZip.cmake)
include(CPack)
