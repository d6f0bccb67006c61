# Checks that a Windows program is a 32-bit console program that needs no DLL
# beyond those every Windows has, that it has ASLR and DEP, that it is not
# large-address-aware, so that it has the default 2 GiB of address space, and
# that it carries a version resource of the given version and a manifest; with
# STRIPPED, also that it holds no symbols and no debug information.
#
#   cmake -DPROGRAM=x.exe -DOBJDUMP=...-objdump -DWINDRES=...-windres
#         -DVERSION=1.2.3 [-DSTRIPPED=ON] -P CheckWindowsProgram.cmake

# The tools' own words, untranslated.
set(ENV{LC_ALL} C)
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)

# The optional header's magic, 010b for PE32, and the console subsystem.
if(NOT headers MATCHES "\nMagic[ \t]+010b[ \t]*\\(")
    message(FATAL_ERROR "${PROGRAM} is not a 32-bit program")
endif()
if(NOT headers MATCHES "\nSubsystem[ \t]+00000003[ \t]+\\(Windows CUI\\)")
    message(FATAL_ERROR "${PROGRAM} is not a console program")
endif()

# In the file header: not IMAGE_FILE_LARGE_ADDRESS_AWARE (0x20); stripped, with
# symbols stripped (0x8) and debugging information removed (0x200).
if(NOT headers MATCHES "\nCharacteristics[ \t]+(0x[0-9a-fA-F]+)")
    message(FATAL_ERROR "${OBJDUMP} shows no characteristics for ${PROGRAM}")
endif()
math(EXPR large_address_aware "${CMAKE_MATCH_1} & 0x20")
math(EXPR stripped "${CMAKE_MATCH_1} & 0x208")
if(NOT large_address_aware EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} is large-address-aware")
endif()
if(STRIPPED)
    execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
    if(NOT stripped EQUAL 0x208 OR sections MATCHES "\\.debug")
        message(FATAL_ERROR "${PROGRAM} is not stripped")
    endif()
endif()

# DYNAMIC_BASE (0x40) and NX_COMPAT (0x100).
if(NOT headers MATCHES "\nDllCharacteristics[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "${OBJDUMP} shows no DllCharacteristics for ${PROGRAM}")
endif()
math(EXPR missing "0x140 & ~0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT missing EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} lacks DllCharacteristics ${missing} (0x40 ASLR, 0x100 DEP)")
endif()

# The resources, as windres writes them back as source: the version resource,
# by its version, and the manifest, resource 1 of type 24.
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources ERROR_VARIABLE resources
                RESULT_VARIABLE status)
string(REPLACE "." ", " numbers "${VERSION}, 0")
foreach(expected IN ITEMS " FILEVERSION ${numbers}\n" "\n1 24 /* RT_MANIFEST */\n")
    string(FIND "${resources}" "${expected}" at)
    if(NOT status EQUAL 0 OR at EQUAL -1)
        message(FATAL_ERROR "${PROGRAM}: its resources lack ${expected}\n${resources}")
    endif()
endforeach()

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
message(STATUS "${PROGRAM}: 32-bit console program with ASLR, DEP, version ${VERSION} and a manifest, needs ${dlls}")
