# Makes the copies of the programs that ship, in OUTPUT/bin: stripped, and on
# Linux with their debug information moved into OUTPUT/debug, as Debian's
# dh_strip does: a compressed .debug file for each, at .build-id/NN/REST.debug
# after its build-id, to which the stripped program links.
#
#   cmake -DPROGRAMS=a;b -DOUTPUT=... -DSTRIP=... [-DOBJCOPY=... -DREADELF=...]
#         -P ShipPrograms.cmake
#
# Without OBJCOPY the programs are only stripped (the Windows ones).

foreach(var PROGRAMS OUTPUT STRIP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ShipPrograms: ${var} is not set")
    endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# The debug files of an earlier build have other names: start afresh.
file(REMOVE_RECURSE ${OUTPUT}/debug)
file(MAKE_DIRECTORY ${OUTPUT}/bin)

foreach(program IN LISTS PROGRAMS)
    get_filename_component(name ${program} NAME)
    set(shipped ${OUTPUT}/bin/${name})
    if(NOT OBJCOPY)
        # strip writes the time into a Windows program's header, unless told
        # a time: the same as the linker's, none.
        run(${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${STRIP} -o ${shipped} ${program})
        continue()
    endif()

    execute_process(COMMAND ${READELF} --notes ${program} OUTPUT_VARIABLE notes RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
        message(FATAL_ERROR "${program} has no build-id")
    endif()
    set(debug ${OUTPUT}/debug/.build-id/${CMAKE_MATCH_1}/${CMAKE_MATCH_2}.debug)
    get_filename_component(dir ${debug} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    run(${OBJCOPY} --only-keep-debug --compress-debug-sections ${program} ${debug})
    file(CHMOD ${debug} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    run(${STRIP} --remove-section=.comment --remove-section=.note -o ${shipped} ${program})
    run(${OBJCOPY} --add-gnu-debuglink=${debug} ${shipped})
endforeach()
