# Makes the wine prefix that the tests run in, or starts a wineserver that
# stays up for the whole test run, so that the tests do not each start and
# stop their own, or stops it at the end.
#
#   cmake -DWINE=... -DWINESERVER=... -DACTION=prefix|start|stop -P Wineserver.cmake
#
# The prefix is WINEPREFIX. Every program run in it leaves out, by
# WINEDLLOVERRIDES, what console programs never use: wineboot, which each
# session would run again, wine's services and its desktop window, its menu
# builder, and the installers of Mono and Gecko. Under qemu 7.2 the services
# die; those programs are single-threaded and end cleanly (see HACKING.md).

# Asks the server to end, then waits until it has; it may have ended already.
function(stop_wineserver)
    execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${WINESERVER} -w OUTPUT_QUIET ERROR_QUIET)
endfunction()

if("$ENV{WINEPREFIX}" STREQUAL "")
    message(FATAL_ERROR "Wineserver: WINEPREFIX is not set")
endif()

if(ACTION STREQUAL "prefix")
    # Once, fully, before anything runs in it: wineboot alone is let run, and
    # its output is read to its end, when everything it started has ended, the
    # server too. A process of wine's that dies says so on that output: qemu
    # with "uncaught target signal", wine itself with "Unhandled".
    stop_wineserver()
    string(REPLACE "wineboot.exe," "" overrides "$ENV{WINEDLLOVERRIDES}")
    execute_process(COMMAND ${CMAKE_COMMAND} -E env WINEDLLOVERRIDES=${overrides} ${WINE} wineboot.exe --init
                    INPUT_FILE /dev/null OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
    execute_process(COMMAND ${WINESERVER} -w)
    message(STATUS "wineboot --init in $ENV{WINEPREFIX}:\n${output}")
    if(NOT status EQUAL 0 OR output MATCHES "uncaught target signal|Unhandled"
       OR NOT EXISTS $ENV{WINEPREFIX}/.update-timestamp)
        message(FATAL_ERROR "wineboot --init failed (${status}), or a process of wine's died")
    endif()
elseif(ACTION STREQUAL "start")
    # A server left from an earlier run, persistent or not, would refuse a new one.
    stop_wineserver()
    # The server goes on in the background with the files it inherits: give it
    # none that a caller would wait on.
    execute_process(COMMAND ${WINESERVER} -p
                    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${WINESERVER} -p failed: ${status}")
    endif()
elseif(ACTION STREQUAL "stop")
    stop_wineserver()
else()
    message(FATAL_ERROR "Wineserver: ACTION must be prefix, start or stop")
endif()
