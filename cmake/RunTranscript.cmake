# Runs a program, through LAUNCHER (an emulator or valgrind) if given, with a
# file on its standard input and compares its standard output with an expected
# file, byte for byte. The run must end with status 0, write nothing to
# standard error and finish within TIMEOUT seconds.
#
#   cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DACTUAL=...
#         [-DLAUNCHER=...] [-DCRLF=ON] [-DTIMEOUT=10] -P RunTranscript.cmake
#
# EXPECTED holds LF line ends; with CRLF set, every line end the program writes
# must be CR LF instead, as on Windows in text mode.

foreach(var PROGRAM INPUT EXPECTED ACTUAL)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "RunTranscript: ${var} is not set")
    endif()
endforeach()
if(NOT DEFINED TIMEOUT)
    set(TIMEOUT 10)
endif()

execute_process(
    COMMAND ${LAUNCHER} ${PROGRAM}
    INPUT_FILE ${INPUT}
    OUTPUT_FILE ${ACTUAL}
    ERROR_VARIABLE errors
    RESULT_VARIABLE status
    TIMEOUT ${TIMEOUT})

set(expected ${EXPECTED})
if(CRLF)
    file(READ ${EXPECTED} text)
    string(REPLACE "\n" "\r\n" text "${text}")
    set(expected ${ACTUAL}.expected)
    file(WRITE ${expected} "${text}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${ACTUAL} ${expected} RESULT_VARIABLE differs)

set(failures "")
if(NOT status STREQUAL "0")
    string(APPEND failures "exit status: ${status}\n")
endif()
if(NOT errors STREQUAL "")
    string(APPEND failures "standard error:\n${errors}\n")
endif()
if(differs)
    find_program(DIFF diff)
    if(DIFF)
        execute_process(COMMAND ${DIFF} -u --label expected --label actual ${expected} ${ACTUAL}
                        OUTPUT_VARIABLE diff_text)
    else()
        file(READ ${ACTUAL} diff_text)
    endif()
    string(APPEND failures "standard output differs from ${EXPECTED}:\n${diff_text}\n")
endif()
if(NOT failures STREQUAL "")
    message(FATAL_ERROR "${PROGRAM} < ${INPUT}\n${failures}")
endif()
