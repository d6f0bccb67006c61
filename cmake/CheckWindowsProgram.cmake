# Checks that a Windows program is a console program of the given width that
# needs no DLL beyond those every Windows has, that it has ASLR and DEP (and on
# 64-bit a high-entropy address space), that a 32-bit one is not
# large-address-aware, and that it carries its version information and its
# manifest; with STRIPPED, also that it holds no symbols and no debug
# information.
#
#   cmake -DPROGRAM=x.exe -DBITS=32|64 -DOBJDUMP=...-objdump -DWINDRES=...-windres
#         -DVERSION=1.2.3 -DLICENSE=.../LICENSE [-DSTRIPPED=ON] -P CheckWindowsProgram.cmake

foreach(var PROGRAM BITS OBJDUMP WINDRES VERSION LICENSE)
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

# Stripped: the file header says symbols stripped (0x8) and debugging
# information removed (0x200), and no section holds debug information.
if(STRIPPED)
    if(NOT headers MATCHES "\nCharacteristics[ \t]+(0x[0-9a-fA-F]+)")
        message(FATAL_ERROR "${OBJDUMP} shows no characteristics for ${PROGRAM}")
    endif()
    math(EXPR stripped "${CMAKE_MATCH_1} & 0x208")
    execute_process(COMMAND ${OBJDUMP} -h ${PROGRAM} OUTPUT_VARIABLE sections)
    if(NOT stripped EQUAL 0x208 OR sections MATCHES "\\.debug")
        message(FATAL_ERROR "${PROGRAM} is not stripped")
    endif()
endif()

# DYNAMIC_BASE (0x40) and NX_COMPAT (0x100); on 64-bit HIGH_ENTROPY_VA (0x20).
if(NOT headers MATCHES "\nDllCharacteristics[ \t]+([0-9a-fA-F]+)")
    message(FATAL_ERROR "${OBJDUMP} shows no DllCharacteristics for ${PROGRAM}")
endif()
set(wanted 0x140)
if(BITS EQUAL 64)
    set(wanted 0x160)
endif()
math(EXPR missing "${wanted} & ~0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT missing EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} lacks DllCharacteristics ${missing} (0x40 ASLR, 0x100 DEP, 0x20 high entropy)")
endif()

# The resources, as windres writes them back as source.
execute_process(COMMAND ${WINDRES} -i ${PROGRAM} -O rc OUTPUT_VARIABLE resources ERROR_VARIABLE resources
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${WINDRES} finds no resources in ${PROGRAM}:\n${resources}")
endif()
get_filename_component(name ${PROGRAM} NAME_WE)
string(REPLACE "." ", " numbers "${VERSION}, 0")
file(STRINGS ${LICENSE} copyright REGEX "^Copyright " LIMIT_COUNT 1)
foreach(expected IN ITEMS
        " FILEVERSION ${numbers}\n" " PRODUCTVERSION ${numbers}\n"
        "VALUE \"ProductName\", \"Lodziarnia\"\n" "VALUE \"FileDescription\", \""
        "VALUE \"FileVersion\", \"${VERSION}\"\n" "VALUE \"ProductVersion\", \"${VERSION}\"\n"
        "VALUE \"OriginalFilename\", \"${name}.exe\"\n" "VALUE \"LegalCopyright\", \"${copyright}\"\n"
        "\n1 24 /* RT_MANIFEST */\n" "level=\"\"asInvoker\"\""
        # Windows 7, 8, 8.1, and 10 and 11.
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}" "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}" "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
    string(FIND "${resources}" "${expected}" at)
    if(at EQUAL -1)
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
message(STATUS "${PROGRAM}: ${BITS}-bit console program with ASLR, DEP, version ${VERSION} and its manifest, needs ${dlls}")
