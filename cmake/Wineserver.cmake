# Starts a wineserver that stays up for the whole test run, so that the tests
# do not each start and stop their own, or stops it at the end.
#
#   cmake -DWINE=... -DWINESERVER=... -DACTION=start|stop -P Wineserver.cmake

# Asks the server to end, then waits until it has; it may have ended already.
function(stop_wineserver)
    execute_process(COMMAND ${WINESERVER} -k OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND ${WINESERVER} -w OUTPUT_QUIET ERROR_QUIET)
endfunction()

if(ACTION STREQUAL "start")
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
    # The first program started also starts wine's own services, which then
    # live as long as the server: start them here, with nothing to inherit,
    # rather than in a test whose output would stay open.
    execute_process(COMMAND ${WINE} wineboot.exe
                    INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${WINE} wineboot.exe failed: ${status}")
    endif()
elseif(ACTION STREQUAL "stop")
    stop_wineserver()
else()
    message(FATAL_ERROR "Wineserver: ACTION must be start or stop")
endif()
