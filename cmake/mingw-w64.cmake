# Cross-compiles for Windows with Debian's MinGW-w64 toolchains.
# MINGW_TRIPLET picks the target: i686-w64-mingw32 gives 32-bit programs,
# x86_64-w64-mingw32 (the default) 64-bit ones.

set(MINGW_TRIPLET x86_64-w64-mingw32 CACHE STRING "MinGW-w64 target triplet")
# The compiler checks run in projects of their own and need the choice too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MINGW_TRIPLET)

set(CMAKE_SYSTEM_NAME Windows)
if(MINGW_TRIPLET MATCHES "^i686")
    set(CMAKE_SYSTEM_PROCESSOR x86)
    # Doubles in SSE2 registers, as on x86-64. On the x87 unit a result is
    # kept in extended precision or rounded to double depending on where the
    # optimizer holds it, so a comparison of amounts could differ.
    set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
    set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
else()
    set(CMAKE_SYSTEM_PROCESSOR AMD64)
endif()

# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model lacks.
find_program(MINGW_CXX ${MINGW_TRIPLET}-g++-posix)
if(NOT MINGW_CXX)
    string(REGEX REPLACE "-.*" "" arch ${MINGW_TRIPLET})
    string(REPLACE "_" "-" arch ${arch})
    message(FATAL_ERROR "${MINGW_TRIPLET}-g++-posix not found: install Debian's g++-mingw-w64-${arch}")
endif()
set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes in, so a program needs no DLL beyond Windows' own;
# and leave the time of the link out of the program, so that two builds of
# the same sources give the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
