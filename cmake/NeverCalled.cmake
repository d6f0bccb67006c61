# Runs PROGRAM under gdb on each of the files INPUTS in turn, as its standard
# input, with a breakpoint on FUNCTION that says so and goes on, and checks
# that no run reaches it: each must end normally, and any call fails the
# check. Its output is not kept. Where gdb cannot trace a program here, as
# under qemu-user or where a seccomp filter or ptrace_scope forbids it, gdb
# starts none of the runs, and the check is skipped with gdb's reason: the
# test's SKIP_REGULAR_EXPRESSION is "^Skipped: ". A run that gdb started and
# that then failed still fails the check.
#
#   cmake -DGDB=gdb -DPROGRAM=... -DFUNCTION=... "-DINPUTS=a.in;b.in"
#         -P NeverCalled.cmake

foreach(var GDB PROGRAM FUNCTION INPUTS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "NeverCalled: ${var} is not set")
    endif()
endforeach()

# At every location of the function, however many gdb finds and however it
# numbers them, gdb prints a line of this check's own and lets the run go on.
set(marker "NeverCalled: ${FUNCTION} was called")
set(commands -ex "set breakpoint pending off" -ex "dprintf ${FUNCTION},\"${marker}\\n\"")
foreach(input IN LISTS INPUTS)
    list(APPEND commands -ex "echo === ${input}\\n" -ex "run < ${input} > /dev/null")
endforeach()
# gdb's own words, untranslated.
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${GDB} -nx -batch ${commands} ${PROGRAM}
                OUTPUT_VARIABLE output ERROR_VARIABLE output TIMEOUT 120)

string(FIND "${output}" "${marker}" called)
if(NOT called EQUAL -1)
    # The function's name first: CMake wraps a long line, as of a long path.
    message(FATAL_ERROR "${FUNCTION} was called, by ${PROGRAM}:\n${output}")
endif()
if(NOT output MATCHES "(^|\n)Dprintf 1 at ")
    message(FATAL_ERROR "gdb set no breakpoint on ${FUNCTION} in ${PROGRAM}:\n${output}")
endif()
string(REGEX MATCHALL "\\[Inferior 1 \\(process [0-9]+\\) exited normally\\]" ended "${output}")
list(LENGTH ended ended)
list(LENGTH INPUTS runs)
# gdb says why it could not trace: "warning: ptrace: Function not implemented"
# under qemu-user, "Operation not permitted" where tracing is forbidden.
string(REGEX MATCH "warning: ptrace: [^\n]*" refused "${output}")
if(ended EQUAL runs)
    message(STATUS "${FUNCTION}: never called in ${runs} runs of ${PROGRAM}")
elseif(ended EQUAL 0 AND refused AND output MATCHES "Could not trace the inferior process"
       AND NOT output MATCHES "\\[Inferior 1 \\(process [0-9]+\\) |\nProgram (received|terminated)")
    message("Skipped: gdb cannot trace ${PROGRAM} here: ${refused}")
else()
    message(FATAL_ERROR "a run of ${PROGRAM} did not end normally:\n${output}")
endif()
