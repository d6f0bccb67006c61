# Run by cpack as its External generator: packs the staged folder into the zip
# for Windows users. The members come in sorted order, each with the time
# SOURCE_DATE_EPOCH, read in the time zone UTC for zip's DOS time, and a fixed
# mode; zip -X leaves out the owner and the extra Unix times, which CMake's own
# archiver writes from the builder's account. So the same programs give the
# same zip, whoever builds it. Writes SHA256SUMS beside it.

set(staged ${CPACK_TEMPORARY_DIRECTORY})
set(zip ${CPACK_TOPLEVEL_DIRECTORY}/${CPACK_PACKAGE_FILE_NAME}.zip)
file(GLOB_RECURSE members LIST_DIRECTORIES false RELATIVE ${staged} ${staged}/${CPACK_LODZIARNIA_FOLDER}/*)
list(SORT members)
foreach(member IN LISTS members)
    if(member MATCHES "\\.exe$")
        file(CHMOD ${staged}/${member} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                   WORLD_READ WORLD_EXECUTE)
    else()
        file(CHMOD ${staged}/${member} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
endforeach()
find_program(ZIP zip)
if(NOT ZIP)
    message(FATAL_ERROR "zip not found: install Debian's zip")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)
run(touch --date=@$ENV{SOURCE_DATE_EPOCH} ${members} IN ${staged})
# zip adds to an archive that is there already; this one is made afresh.
file(REMOVE ${zip})
run(${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -9 -q ${zip} ${members} IN ${staged})
# The checksum, in the form that `sha256sum -c` reads in the zip's folder.
file(SHA256 ${zip} sum)
file(WRITE ${CPACK_TOPLEVEL_DIRECTORY}/SHA256SUMS "${sum}  ${CPACK_PACKAGE_FILE_NAME}.zip\n")
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip} ${CPACK_TOPLEVEL_DIRECTORY}/SHA256SUMS)
