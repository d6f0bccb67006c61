# The zip for Windows users, built with the programs: it unpacks into one
# folder holding the stripped programs, a README.txt written for Windows users
# and the licence, both with CR LF line ends. Each program carries a version
# resource and a manifest. PackageZip.cmake packs it, reproducibly, and writes
# SHA256SUMS beside it.

set(ship_dir ${PROJECT_BINARY_DIR}/ship)
# The zip's name, and the folder it unpacks into.
set(folder ${PROJECT_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR})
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

# Text for Windows users, with the line ends their editors expect.
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${ship_dir}/README.txt @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${ship_dir}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

find_program(ZIP zip REQUIRED)
set(zip ${PROJECT_BINARY_DIR}/${folder}.zip)
set(changelog ${PROJECT_SOURCE_DIR}/debian/changelog)
add_custom_command(OUTPUT ${zip} ${PROJECT_BINARY_DIR}/SHA256SUMS
                   COMMAND ${CMAKE_COMMAND} -DZIP=${ZIP} -DCHANGELOG=${changelog}
                           -DFOLDER=${folder} -DOUTPUT=${zip} -P ${PROJECT_SOURCE_DIR}/cmake/PackageZip.cmake
                           ${shipped} ${ship_dir}/README.txt ${ship_dir}/LICENSE.txt
                   DEPENDS ${shipped} ${ship_dir}/README.txt ${ship_dir}/LICENSE.txt ${changelog}
                           ${PROJECT_SOURCE_DIR}/cmake/PackageZip.cmake
                   VERBATIM)
add_custom_target(zip ALL DEPENDS ${zip})

# Each program, as built and as shipped, must be a 32-bit console program that
# needs no DLL beyond Windows' own, hardened as Windows hardens, with its
# version and manifest; the shipped one stripped too.
if(BUILD_TESTING)
    foreach(program IN LISTS programs)
        foreach(copy built shipped)
            set(file $<TARGET_FILE:${program}>)
            set(stripped OFF)
            if(copy STREQUAL shipped)
                set(file ${ship_dir}/bin/${program}.exe)
                set(stripped ON)
            endif()
            add_test(NAME ${program}.windows_program.${copy}
                     COMMAND ${CMAKE_COMMAND} -DPROGRAM=${file} -DSTRIPPED=${stripped}
                             -DOBJDUMP=${CMAKE_OBJDUMP} -DWINDRES=${CMAKE_RC_COMPILER} -DVERSION=${PROJECT_VERSION}
                             -P ${PROJECT_SOURCE_DIR}/cmake/CheckWindowsProgram.cmake)
        endforeach()
    endforeach()
endif()
