# Checks the zip for Windows users in the build folder DIR: its SHA256SUMS;
# that it unpacks into one folder, named as the zip, holding in this order
# LICENSE.txt, README.txt, memprobe.exe and parlour.exe; that both texts end
# every line with CR LF; and that the programs are the shipped copies the
# tests checked, in DIR/ship/bin.
#
#   cmake -DDIR=build/windows-x86 -P CheckWindowsZip.cmake

if(NOT DEFINED DIR)
    message(FATAL_ERROR "CheckWindowsZip: DIR is not set")
endif()
get_filename_component(DIR ${DIR} ABSOLUTE)

execute_process(COMMAND sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY ${DIR} COMMAND_ERROR_IS_FATAL ANY)
file(GLOB zip ${DIR}/*.zip)
list(LENGTH zip zips)
if(NOT zips EQUAL 1)
    message(FATAL_ERROR "expected one zip in ${DIR}, found: ${zip}")
endif()
string(REGEX REPLACE "\\.zip$" "" folder "${zip}")
get_filename_component(folder ${folder} NAME)

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
set(expected "")
foreach(member LICENSE.txt README.txt memprobe.exe parlour.exe)
    string(APPEND expected "${folder}/${member}\n")
endforeach()
if(NOT status EQUAL 0 OR NOT listing STREQUAL expected)
    message(FATAL_ERROR "${zip} holds:\n${listing}not:\n${expected}")
endif()

set(unpacked ${DIR}/checked)
file(REMOVE_RECURSE ${unpacked})
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked})
foreach(text LICENSE.txt README.txt)
    # In hex, since file(READ) drops the CR of a CR LF.
    file(READ ${unpacked}/${folder}/${text} hex HEX)
    string(REGEX MATCH "^0a|^(..)*([^0].|0[^d])0a" bare_line_feed "${hex}")
    if(NOT bare_line_feed STREQUAL "" OR NOT hex MATCHES "0d0a$")
        message(FATAL_ERROR "${text} in ${zip} has a line that does not end with CR LF")
    endif()
endforeach()
foreach(program memprobe.exe parlour.exe)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${unpacked}/${folder}/${program} ${DIR}/ship/bin/${program}
                    RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "${program} in ${zip} is not ${DIR}/ship/bin/${program}")
    endif()
endforeach()
file(REMOVE_RECURSE ${unpacked})
message(STATUS "${zip}: checksum, layout, CR LF texts and shipped programs as they should be")
