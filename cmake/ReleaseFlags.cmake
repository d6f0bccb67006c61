# The flags of what ships, for every target of the project.
#
# On Linux: Debian's hardening flags, as dpkg-buildflags gives them with
# DEB_BUILD_MAINT_OPTIONS=hardening=+all, written here so that the programs do
# not depend on what the environment holds; and debug information, which the
# package moves into its debug-symbol package. Everywhere: source and build
# paths written as relative to the source folder, so that what is built does
# not depend on where the sources are.

option(HARDENING "Build with Debian's hardening flags (not with SANITIZE)" ON)

add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE build_inside)
if(NOT build_inside)
    add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

# The sanitizers check more than the hardening does, and the C library's
# fortified calls get in their way.
if(WIN32 OR SANITIZE OR NOT HARDENING)
    return()
endif()

add_compile_options(-g)
# Debian 12's valgrind cannot read the DWARF 5 that clang writes by default.
add_compile_options($<$<CXX_COMPILER_ID:Clang>:-gdwarf-4>)

# Position-independent executables, whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security -Wdate-time)
# The C library checks its fortified calls only in optimized code, and warns
# that it cannot in any other.
add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
add_link_options(LINKER:-z,relro LINKER:-z,now)
