# The flags of what ships, for every target of the project.
#
# On Linux, but for the sanitizer build: Debian's flags, as dpkg-buildflags
# gives them to the Debian package with DEB_BUILD_MAINT_OPTIONS=hardening=+all
# (optimisation, debug information, which the package moves into its
# debug-symbol package, and the hardening), so that the presets build and test
# what the package ships. The package's own build gets the same flags from
# debhelper, in the environment, and so turns DPKG_BUILDFLAGS off. Either way,
# position-independent executables. Everywhere: paths written relative to the
# source folder, so that what is built does not depend on where it is built.

set(given_flags " ${CMAKE_CXX_FLAGS} ")
option(DPKG_BUILDFLAGS "Add Debian's flags, from dpkg-buildflags (Linux, not with SANITIZE)" ON)

if(NOT WIN32 AND NOT SANITIZE AND DPKG_BUILDFLAGS)
    find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
    if(NOT DPKG_BUILDFLAGS_PROGRAM)
        message(FATAL_ERROR "dpkg-buildflags not found: install Debian's dpkg-dev, or configure with -DDPKG_BUILDFLAGS=OFF")
    endif()
    # Run where the package build runs it, at the root of the sources, whose
    # path it maps to "." in the file names it writes into the programs.
    foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                        COMMAND_ERROR_IS_FATAL ANY)
        separate_arguments(dpkg_${kind} UNIX_COMMAND "${flags}")
        set(dpkg_${kind}_text "${flags}")
    endforeach()
    string(APPEND given_flags "${dpkg_CXXFLAGS_text} ")
    add_compile_options(${dpkg_CXXFLAGS} ${dpkg_CPPFLAGS})
    add_link_options(${dpkg_LDFLAGS})
    message(STATUS "Debian's flags: ${dpkg_CXXFLAGS_text} ${dpkg_CPPFLAGS_text}; linker: ${dpkg_LDFLAGS_text}")
endif()

# Unless the flags given already map the sources, as Debian's do.
set(source_map "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
string(FIND "${given_flags}" " ${source_map} " at)
if(at EQUAL -1)
    add_compile_options(${source_map})
endif()
cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${PROJECT_BINARY_DIR}" NORMALIZE build_inside)
if(NOT build_inside)
    add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
endif()

if(WIN32 OR SANITIZE)
    return()
endif()

# Debian 12's valgrind cannot read the DWARF 5 that clang writes by default.
add_compile_options($<$<CXX_COMPILER_ID:Clang>:-gdwarf-4>)

# Position-independent executables, whatever the compiler's default.
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
