# Runs PROGRAM under gdb on each of the files INPUTS in turn, as its standard
# input, with a breakpoint on FUNCTION, and checks that no run reaches it: each
# must end normally. Its output is not kept. Where gdb cannot run a program
# here, as where tracing is forbidden, the check is skipped with a line saying
# so: the test's SKIP_REGULAR_EXPRESSION is "^Skipped: ".
#
#   cmake -DGDB=gdb -DPROGRAM=... -DFUNCTION=... "-DINPUTS=a.in;b.in"
#         -P NeverCalled.cmake

foreach(var GDB PROGRAM FUNCTION INPUTS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "NeverCalled: ${var} is not set")
    endif()
endforeach()

set(commands -ex "set breakpoint pending off" -ex "break ${FUNCTION}")
foreach(input IN LISTS INPUTS)
    list(APPEND commands -ex "echo === ${input}\\n" -ex "run < ${input} > /dev/null")
endforeach()
# gdb's own words, untranslated.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${GDB} -nx -batch ${commands} ${PROGRAM}
                OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)

if(NOT output MATCHES "(^|\n)Breakpoint 1 at ")
    message(FATAL_ERROR "gdb set no breakpoint on ${FUNCTION} in ${PROGRAM}:\n${output}")
endif()
string(REGEX MATCHALL "\\[Inferior 1 \\(process [0-9]+\\) exited normally\\]" ended "${output}")
list(LENGTH ended ended)
list(LENGTH INPUTS runs)
if(ended EQUAL runs AND NOT output MATCHES "(^|\n)Breakpoint 1, ")
    message(STATUS "${FUNCTION}: never called in ${runs} runs of ${PROGRAM}")
elseif(ended EQUAL 0 AND NOT output MATCHES "(^|\n)Breakpoint 1, |\nProgram (received|terminated)|exited with code")
    message("Skipped: gdb cannot run ${PROGRAM} here:\n${output}")
else()
    message(FATAL_ERROR "${PROGRAM} called ${FUNCTION}, or a run did not end normally:\n${output}")
endif()
