# Checks the Debian packages in DIR as a maintainer would before uploading
# them: their SHA256SUMS; each program hardened, with hardening-check (from
# Debian's devscripts), where a feature that cannot apply must be overridden
# in the package's lintian overrides, with its reason; and the debug-symbol
# package: one .debug file for each program, named after its build-id, mode
# 0644, and a dependency on the exact version of the package.
#
#   cmake -DDIR=build/deb -P CheckDebianPackages.cmake
#
# hardening-check also reports stack clash and control flow protection. Debian
# 12 builds with neither (dpkg-buildflags gives them from Debian 13), and its C
# library's start files carry no control flow marking, so that the marking
# could not reach a program: they are shown, and not required.

if(NOT DEFINED DIR)
    message(FATAL_ERROR "CheckDebianPackages: DIR is not set")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

get_filename_component(DIR ${DIR} ABSOLUTE)
run(sha256sum --check --strict SHA256SUMS IN ${DIR})
message(STATUS "SHA256SUMS: ${output}")

file(GLOB deb ${DIR}/*_*.deb)
file(GLOB ddeb ${DIR}/*-dbgsym_*.ddeb)
list(LENGTH deb debs)
list(LENGTH ddeb ddebs)
if(NOT debs EQUAL 1 OR NOT ddebs EQUAL 1)
    message(FATAL_ERROR "expected one .deb and one .ddeb in ${DIR}, found: ${deb} ${ddeb}")
endif()
set(unpacked ${DIR}/checked)
file(REMOVE_RECURSE ${unpacked})
run(dpkg-deb --extract ${deb} ${unpacked})
run(dpkg-deb --field ${deb} Package Version)
string(REGEX MATCH "Package: ([^\n]+)\nVersion: ([^\n]+)" fields "${output}")
set(package ${CMAKE_MATCH_1})
set(version ${CMAKE_MATCH_2})

file(READ ${unpacked}/usr/share/lintian/overrides/${package} overrides)
run(dpkg-deb --contents ${ddeb})
set(debug_listing "${output}")
run(dpkg-deb --field ${ddeb} Depends)
if(NOT output STREQUAL "${package} (= ${version})\n")
    message(FATAL_ERROR "${ddeb} depends on ${output}, not on ${package} (= ${version})")
endif()

set(required "Position Independent Executable" "Stack protected" "Read-only relocations" "Immediate binding")
file(GLOB programs RELATIVE ${unpacked} ${unpacked}/usr/bin/*)
list(LENGTH programs count)
foreach(program IN LISTS programs)
    # Its status says only that some feature was not found.
    execute_process(COMMAND hardening-check ${unpacked}/${program} OUTPUT_VARIABLE output ERROR_VARIABLE output)
    message(STATUS "${output}")
    foreach(feature IN LISTS required)
        if(NOT output MATCHES "\n ${feature}: yes")
            message(FATAL_ERROR "${program}: ${feature} is not yes")
        endif()
    endforeach()
    if(NOT output MATCHES "\n Fortify Source functions: yes")
        string(FIND "${overrides}" "\n${package}: hardening-no-fortify-functions [${program}]\n" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "${program}: Fortify Source is not yes, and lintian's overrides do not say why")
        endif()
    endif()

    run(readelf --notes ${unpacked}/${program})
    if(NOT output MATCHES "Build ID: (..)([0-9a-f]+)")
        message(FATAL_ERROR "${program} has no build-id")
    endif()
    set(debug "./usr/lib/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug")
    if(NOT debug_listing MATCHES "\n-rw-r--r-- root/root +[0-9]+ [^ ]+ [^ ]+ ${debug}\n")
        message(FATAL_ERROR "${ddeb} has no ${debug} of mode 0644 for ${program}:\n${debug_listing}")
    endif()
endforeach()
string(REGEX MATCHALL "\\.debug\n" debug_files "${debug_listing}")
list(LENGTH debug_files debug_count)
if(NOT count EQUAL 2 OR NOT debug_count EQUAL count)
    message(FATAL_ERROR "expected two programs with a .debug file each, found ${count} and ${debug_count}")
endif()
file(REMOVE_RECURSE ${unpacked})
message(STATUS "${deb} and ${ddeb}: checksums, hardening and debug symbols as they should be")
