# Checks that a Windows program is a console program of the given width that
# needs no DLL beyond those every Windows has, and that a 32-bit one is not
# large-address-aware.
#
#   cmake -DPROGRAM=x.exe -DBITS=32|64 -DOBJDUMP=...-objdump -P CheckWindowsProgram.cmake

foreach(var PROGRAM BITS OBJDUMP)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "CheckWindowsProgram: ${var} is not set")
    endif()
endforeach()

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()

# The optional header's magic: 010b for PE32, 020b for PE32+.
if(BITS EQUAL 32)
    set(magic "010b")
else()
    set(magic "020b")
endif()
if(NOT headers MATCHES "\nMagic[ \t]+${magic}[ \t]*\\(")
    message(FATAL_ERROR "${PROGRAM} is not a ${BITS}-bit program")
endif()
if(NOT headers MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "${PROGRAM} is not a console program")
endif()

# A 32-bit program keeps the default 2 GiB of address space: the file header
# must not carry IMAGE_FILE_LARGE_ADDRESS_AWARE (0x20).
if(BITS EQUAL 32)
    if(NOT headers MATCHES "\nCharacteristics[ \t]+(0x[0-9a-fA-F]+)")
        message(FATAL_ERROR "${OBJDUMP} shows no characteristics for ${PROGRAM}")
    endif()
    math(EXPR large_address_aware "${CMAKE_MATCH_1} & 0x20")
    if(NOT large_address_aware EQUAL 0)
        message(FATAL_ERROR "${PROGRAM} is large-address-aware")
    endif()
endif()

string(REGEX MATCHALL "DLL Name: [^\n]+" entries "${headers}")
set(dlls "")
foreach(entry IN LISTS entries)
    string(REGEX REPLACE "DLL Name: *" "" dll "${entry}")
    string(TOLOWER "${dll}" dll)
    if(NOT dll MATCHES "^(kernel32|msvcrt|user32|advapi32|ntdll)\\.dll$")
        message(FATAL_ERROR "${PROGRAM} needs ${dll}, which Windows does not have")
    endif()
    list(APPEND dlls ${dll})
endforeach()
list(JOIN dlls ", " dlls)
message(STATUS "${PROGRAM}: ${BITS}-bit console program, needs ${dlls}")
