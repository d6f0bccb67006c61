# What users download, and how it is made.
#
# Linux: the Debian package lodziarnia (the stripped programs in /usr/bin,
# their manual pages, the documentation, the copyright file, the changelog and
# lintian's overrides) and its debug-symbol package lodziarnia-dbgsym, a .ddeb
# as Debian's own are. Windows: a zip that unpacks into one folder, with the
# stripped programs, a README.txt for Windows users and the licence, both with
# CR LF line ends. Both are reproducible: every time in them is
# SOURCE_DATE_EPOCH, taken from the environment, else from the last commit,
# else from the changelog's latest entry. Beside them, SHA256SUMS.
#
# `cmake --install` without a component installs what the Debian package
# holds, but for its debug symbols and lintian's overrides.

set(ship_dir ${PROJECT_BINARY_DIR}/ship)
# The packages' file name, and the folder that the Windows zip unpacks into.
set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
set(programs parlour memprobe)
set(descriptions "Ice-cream parlour dialogue" "Largest memory block probe")

# The stripped copies that ship, and on Linux their debug files.
set(shipped "")
set(split_tools "")
foreach(program IN LISTS programs)
    list(APPEND shipped ${ship_dir}/bin/$<TARGET_FILE_NAME:${program}>)
endforeach()
if(NOT WIN32)
    set(split_tools -DOBJCOPY=${CMAKE_OBJCOPY} -DREADELF=${CMAKE_READELF})
endif()
add_custom_command(
    OUTPUT ${ship_dir}/stamp
    COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=$<TARGET_FILE:parlour>$<SEMICOLON>$<TARGET_FILE:memprobe>"
            -DOUTPUT=${ship_dir} -DSTRIP=${CMAKE_STRIP} ${split_tools}
            -P ${PROJECT_SOURCE_DIR}/cmake/ShipPrograms.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${ship_dir}/stamp
    DEPENDS ${programs} ${PROJECT_SOURCE_DIR}/cmake/ShipPrograms.cmake
    VERBATIM)
add_custom_target(ship ALL DEPENDS ${ship_dir}/stamp)

# Text for Windows users, with the line ends their editors expect.
function(add_windows_text output source)
    configure_file(${source} ${output} @ONLY NEWLINE_STYLE CRLF)
endfunction()

if(WIN32)
    # Each program carries its version, for Explorer's Details, and a manifest.
    enable_language(RC)
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
    set(MANIFEST ${PROJECT_SOURCE_DIR}/packaging/windows/lodziarnia.manifest)
    foreach(NAME DESCRIPTION IN ZIP_LISTS programs descriptions)
        configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in ${ship_dir}/${NAME}.rc @ONLY)
        target_sources(${NAME} PRIVATE ${ship_dir}/${NAME}.rc)
        set_property(SOURCE ${ship_dir}/${NAME}.rc APPEND PROPERTY OBJECT_DEPENDS ${MANIFEST})
    endforeach()

    set(folder ${CPACK_PACKAGE_FILE_NAME})
    add_windows_text(${ship_dir}/README.txt ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt)
    add_windows_text(${ship_dir}/LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE)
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
                    set(file ${ship_dir}/bin/$<TARGET_FILE_NAME:${program}>)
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
else()
    include(GNUInstallDirs)
    find_program(GZIP gzip REQUIRED)

    # Compresses source into output as Debian wants it: best, with no name or time.
    function(add_gzipped output source)
        get_filename_component(dir ${output} DIRECTORY)
        string(REGEX REPLACE "\\.gz$" "" copy ${output})
        add_custom_command(OUTPUT ${output}
                           COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                           COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
                           COMMAND ${GZIP} -9nf ${copy}
                           DEPENDS ${source}
                           VERBATIM)
    endfunction()

    # The package's version is the changelog's latest entry: the two must agree.
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/deb/changelog latest LIMIT_COUNT 1)
    if(NOT latest MATCHES "^([^ ]+) \\(([^)]+)\\) "
       OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_NAME OR NOT CMAKE_MATCH_2 STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "packaging/deb/changelog: the latest entry is not ${PROJECT_NAME} ${PROJECT_VERSION}")
    endif()

    # Each program's page stands beside its sources. Documentation over 4 kB
    # is compressed too; the copyright file never is.
    set(manpages "")
    foreach(program IN LISTS programs)
        add_gzipped(${ship_dir}/man/${program}.1.gz ${PROJECT_SOURCE_DIR}/${program}/${program}.1)
        list(APPEND manpages ${ship_dir}/man/${program}.1.gz)
    endforeach()
    set(docs ${ship_dir}/doc/changelog.gz ${ship_dir}/doc/README.md.gz)
    add_gzipped(${ship_dir}/doc/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/deb/changelog)
    add_gzipped(${ship_dir}/doc/README.md.gz ${PROJECT_SOURCE_DIR}/README.md)
    add_custom_target(docs ALL DEPENDS ${manpages} ${docs})

    install(PROGRAMS ${shipped} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT lodziarnia)
    install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT lodziarnia)
    install(FILES ${docs} ${PROJECT_SOURCE_DIR}/packaging/deb/copyright
            DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT lodziarnia)
    # What only the package needs.
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/deb/lintian-overrides
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME}
            COMPONENT debian EXCLUDE_FROM_ALL)

    # Debug files go where gdb looks for them, whatever the library folder.
    install(DIRECTORY ${ship_dir}/debug/ DESTINATION lib/debug COMPONENT dbgsym EXCLUDE_FROM_ALL)
    # The debug package's documentation is its package's, as in Debian's own.
    install(CODE "set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR}-dbgsym\")
                  get_filename_component(dir \${link} DIRECTORY)
                  file(MAKE_DIRECTORY \${dir})
                  file(CREATE_LINK ${PROJECT_NAME} \${link} SYMBOLIC)"
            COMPONENT dbgsym EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_CONTACT "Lodziarnia maintainers <maintainers@users.noreply.c-seed-59ec9b36.example>")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProject.cmake)
set(CPACK_LODZIARNIA_SOURCE_DIR ${PROJECT_SOURCE_DIR})
find_package(Git QUIET)
set(CPACK_LODZIARNIA_GIT "${GIT_EXECUTABLE}")

# CPack installs into a staging folder; a script of the project's own makes
# the packages from it. CPack's zip follows the order of the folder on disk,
# and its Debian generator gives a debug-symbol package a wrong md5sums and
# executable .debug files.
set(CPACK_GENERATOR External)
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
if(WIN32)
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PackageZip.cmake)
    set(CPACK_LODZIARNIA_FOLDER ${folder})
else()
    set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/PackageDebian.cmake)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
    set(CPACK_COMPONENTS_ALL lodziarnia debian dbgsym)
    set(CPACK_LODZIARNIA_VERSION ${PROJECT_VERSION})
    set(CPACK_LODZIARNIA_DESCRIPTION "${PROJECT_DESCRIPTION}
parlour is a Polish-language console dialogue: a customer with a bank
account orders scoops of ice cream from a three-flavour menu, pays, and after
every order sees the balance and the list of sales.

memprobe finds, in steps of 100 MiB, the largest single block of memory the
process can obtain, reports it, then waits for a key.")
endif()
include(CPack)
