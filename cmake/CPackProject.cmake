# Read by cpack before it packs. Every time written into the zip is
# SOURCE_DATE_EPOCH: from the environment if set there, else the time of the
# last commit, else, outside a git checkout, that of the changelog's latest
# entry. So two builds of the same sources give the same zip.

if(NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
    return()
endif()

set(epoch "")
if(CPACK_LODZIARNIA_GIT AND EXISTS ${CPACK_LODZIARNIA_SOURCE_DIR}/.git)
    execute_process(COMMAND ${CPACK_LODZIARNIA_GIT} -C ${CPACK_LODZIARNIA_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    # The trailer line of the latest entry: " -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000".
    file(STRINGS ${CPACK_LODZIARNIA_SOURCE_DIR}/debian/changelog trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date --date=${date} +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "no time for the zip: set SOURCE_DATE_EPOCH")
endif()
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
