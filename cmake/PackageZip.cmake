# Packs the files given after -P into the zip OUTPUT, under the folder FOLDER,
# and writes SHA256SUMS beside it. The members come in sorted order, each with
# a fixed mode and the time SOURCE_DATE_EPOCH, read in the time zone UTC for
# zip's DOS time; zip -X leaves out the owner and the extra Unix times. So the
# same files give the same zip, whoever builds it, wherever and whenever.
# SOURCE_DATE_EPOCH is taken from the environment, else it is the time of the
# latest entry of CHANGELOG, as for the Debian packages: the same sources give
# the same zip, from any clone and from the source package alike.
#
#   cmake -DZIP=zip -DCHANGELOG=debian/changelog -DFOLDER=... -DOUTPUT=x.zip
#         -P PackageZip.cmake FILE...

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
    # The trailer line of the latest entry: " -- Name <address>  Wed, 16 Dec 2026 12:00:00 +0000".
    file(STRINGS ${CHANGELOG} trailer REGEX "^ -- " LIMIT_COUNT 1)
    string(REGEX REPLACE "^ -- .*>  " "" date "${trailer}")
    execute_process(COMMAND date --date=${date} +%s OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
endif()

# The files given, staged afresh in the folder.
get_filename_component(output_dir ${OUTPUT} DIRECTORY)
set(stage ${output_dir}/zip-stage)
file(REMOVE_RECURSE ${stage})
set(members "")
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE 1 ${last})
    if(CMAKE_ARGV${i} STREQUAL "-P")
        math(EXPR first "${i} + 2")
    endif()
endforeach()
foreach(i RANGE ${first} ${last})
    set(file ${CMAKE_ARGV${i}})
    get_filename_component(name ${file} NAME)
    set(permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(name MATCHES "\\.exe$")
        list(APPEND permissions OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
    endif()
    file(COPY ${file} DESTINATION ${stage}/${FOLDER} FILE_PERMISSIONS ${permissions})
    list(APPEND members ${FOLDER}/${name})
endforeach()
list(SORT members)

execute_process(COMMAND touch --date=@${epoch} ${members} WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
# zip adds to an archive that is there already; this one is made afresh.
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -9 -q ${OUTPUT} ${members}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE_RECURSE ${stage})
# The checksum, in the form that `sha256sum -c` reads in the zip's folder.
file(SHA256 ${OUTPUT} sum)
get_filename_component(zip_name ${OUTPUT} NAME)
file(WRITE ${output_dir}/SHA256SUMS "${sum}  ${zip_name}\n")
