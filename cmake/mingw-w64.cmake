# Cross-compiles 32-bit Windows programs with Debian's MinGW-w64 toolchain.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(triplet i686-w64-mingw32)

# Doubles in SSE2 registers, as on x86-64. On the x87 unit a result is kept in
# extended precision or rounded to double depending on where the optimizer
# holds it, so a comparison of amounts could differ.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# The POSIX thread model: GoogleTest needs std::mutex, which the win32 model lacks.
find_program(MINGW_CXX ${triplet}-g++-posix)
if(NOT MINGW_CXX)
    message(FATAL_ERROR "${triplet}-g++-posix not found: install Debian's g++-mingw-w64-i686")
endif()
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_CXX})
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes in, so a program needs no DLL beyond Windows' own;
# and leave the time of the link out of the program, so that two builds of
# the same sources give the same program.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
