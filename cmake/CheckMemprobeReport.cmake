# Runs memprobe, through LAUNCHER if given, with a key on its standard input and
# checks its report where the size it gets is not known in advance, as for a
# 32-bit process: lines for the sizes granted, from 100 MB up in steps of 100,
# to at least 1000 MB, then exactly one refusal line naming the next size, at
# most 2000 MB, then the pause's prompt. A 32-bit process has 2 GiB of address
# space, shared with the program and its libraries: under wine the largest
# free block is about 1100 MB, on Windows somewhat more. Every line end must be
# CR LF, as on Windows in text mode, and the run must end with status 0 within
# TIMEOUT seconds.
#
#   cmake -DPROGRAM=... -DINPUT=... -DACTUAL=... [-DLAUNCHER=...] [-DTIMEOUT=60]
#         -P CheckMemprobeReport.cmake

foreach(var PROGRAM INPUT ACTUAL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "CheckMemprobeReport: ${var} is not set")
    endif()
endforeach()
if(NOT DEFINED TIMEOUT)
    set(TIMEOUT 60)
endif()

execute_process(
    COMMAND ${LAUNCHER} ${PROGRAM}
    INPUT_FILE ${INPUT}
    OUTPUT_FILE ${ACTUAL}
    RESULT_VARIABLE status
    TIMEOUT ${TIMEOUT})
# file(READ) drops the CR of a CR LF: the checks work on the bytes, in hex.
file(READ ${ACTUAL} report)
file(READ ${ACTUAL} rest HEX)

function(fail why)
    message(FATAL_ERROR "${PROGRAM}: ${why}\nexit status: ${status}\nstandard output:\n${report}")
endfunction()

# Removes the hex of text from the start of rest; found is false if rest does
# not start with it.
macro(take text)
    string(HEX "${text}" hex)
    string(LENGTH "${hex}" length)
    string(SUBSTRING "${rest}" 0 ${length} head)
    set(found FALSE)
    if(head STREQUAL hex)
        string(SUBSTRING "${rest}" ${length} -1 rest)
        set(found TRUE)
    endif()
endmacro()

if(NOT status STREQUAL "0")
    fail("the run did not end with status 0")
endif()
# In hex a byte is two digits: a line feed is a 0a at an even offset.
string(REGEX MATCH "^0a|^(..)*([^0].|0[^d])0a" bare_line_feed "${rest}")
if(NOT bare_line_feed STREQUAL "")
    fail("a line ends without CR LF")
endif()

set(size 100)
take("       udalo sie:${size} MB\r\n")
while(found)
    math(EXPR size "${size} + 100")
    take("       udalo sie:${size} MB\r\n")
endwhile()

take("NIE UDALO SIE: ${size} MB\r\n")
if(NOT found)
    fail("after the lines for the sizes granted, expected the line: NIE UDALO SIE: ${size} MB")
endif()
if(size LESS_EQUAL 1000)
    fail("refused already at ${size} MB: a 32-bit process has room for 1000 MB in one block")
endif()

# The pause's prompt: one line of text, with or without its CR LF.
string(REGEX REPLACE "0d0a$" "" prompt "${rest}")
string(REGEX MATCH "^(..)*0a" line_feed "${prompt}")
if(prompt STREQUAL "" OR NOT line_feed STREQUAL "")
    fail("after the refusal, expected the pause's prompt alone")
endif()
message(STATUS "${size} MB refused, every size below it granted, then the pause's prompt")
