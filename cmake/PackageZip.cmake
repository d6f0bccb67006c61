# Run by cpack as its External generator: packs the staged folder into the zip
# for Windows users. The members come in sorted order, each with the time
# SOURCE_DATE_EPOCH, a fixed mode and, for the DOS time that zip keeps too, the
# time zone UTC; so the same programs give the same zip. Writes SHA256SUMS
# beside it.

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
include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)
run(${CMAKE_COMMAND} -E env TZ=UTC ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip -- ${members} IN ${staged})
include(${CMAKE_CURRENT_LIST_DIR}/Sha256Sums.cmake)
write_sha256sums(${CPACK_TOPLEVEL_DIRECTORY}/SHA256SUMS ${zip})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${zip} ${CPACK_TOPLEVEL_DIRECTORY}/SHA256SUMS)
