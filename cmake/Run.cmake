# run(COMMAND... [IN DIR]): runs the command, in the folder DIR if given, and
# sets output to what it wrote; if the command fails, stops with its output.
function(run)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "IN" "")
    set(in "")
    if(arg_IN)
        set(in WORKING_DIRECTORY ${arg_IN})
    endif()
    execute_process(COMMAND ${arg_UNPARSED_ARGUMENTS} ${in} RESULT_VARIABLE status
                    OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        list(JOIN arg_UNPARSED_ARGUMENTS " " command)
        message(FATAL_ERROR "${command} failed:\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()
