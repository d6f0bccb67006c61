# Run by cpack as its External generator: makes the Debian package and its
# debug-symbol package from the staged components, the way dpkg-buildpackage
# and debhelper would: every directory 0755, every file 0644 but the programs,
# owned by root, an md5sums of every file, the library dependencies from
# dpkg-shlibdeps, and for the debug package the fields Debian gives its own.
# dpkg-deb takes its times from SOURCE_DATE_EPOCH, set for cpack in
# CPackProject.cmake. Writes SHA256SUMS beside the two.

set(name ${CPACK_PACKAGE_NAME})
set(version ${CPACK_LODZIARNIA_VERSION})
set(top ${CPACK_TOPLEVEL_DIRECTORY})
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE)

include(${CMAKE_CURRENT_LIST_DIR}/Run.cmake)

# Copies the staged trees of the components to debian/PACKAGE, with Debian's
# modes, and writes its md5sums. Sets files, the paths of its regular files,
# and size, its Installed-Size in KiB.
function(stage package)
    set(root ${top}/debian/${package})
    file(REMOVE_RECURSE ${root})
    file(MAKE_DIRECTORY ${root}/DEBIAN)
    foreach(component IN LISTS ARGN)
        file(COPY ${CPACK_TEMPORARY_DIRECTORY}/${component}/ DESTINATION ${root})
    endforeach()
    file(GLOB_RECURSE entries LIST_DIRECTORIES true RELATIVE ${root} ${root}/*)
    list(SORT entries)
    set(files "")
    set(sums "")
    set(size 0)
    foreach(entry IN LISTS entries)
        if(entry MATCHES "^DEBIAN")
            continue()
        endif()
        if(IS_SYMLINK ${root}/${entry} OR IS_DIRECTORY ${root}/${entry})
            math(EXPR size "${size} + 1")
            if(NOT IS_SYMLINK ${root}/${entry})
                file(CHMOD ${root}/${entry} DIRECTORY_PERMISSIONS
                     OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
            endif()
            continue()
        endif()
        if(entry MATCHES "^usr/bin/")
            file(CHMOD ${root}/${entry} FILE_PERMISSIONS
                 OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
        else()
            file(CHMOD ${root}/${entry} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()
        list(APPEND files ${entry})
        file(MD5 ${root}/${entry} md5)
        string(APPEND sums "${md5}  ${entry}\n")
        file(SIZE ${root}/${entry} bytes)
        math(EXPR size "${size} + (${bytes} + 1023) / 1024")
    endforeach()
    file(WRITE ${root}/DEBIAN/md5sums "${sums}")
    # dpkg-deb brings later times back to SOURCE_DATE_EPOCH, but keeps earlier
    # ones, such as those of files from an old checkout.
    list(TRANSFORM entries PREPEND ${root}/)
    run(touch --no-dereference --date=@$ENV{SOURCE_DATE_EPOCH} ${root} ${entries})
    set(files ${files} PARENT_SCOPE)
    set(size ${size} PARENT_SCOPE)
endfunction()

# The description as a control field: the summary, then the rest indented,
# an empty line written as " .".
function(description text out)
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(build package field_text file)
    file(WRITE ${top}/debian/${package}/DEBIAN/control "${field_text}")
    file(CHMOD ${top}/debian/${package}/DEBIAN/control ${top}/debian/${package}/DEBIAN/md5sums
         FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    run(dpkg-deb --root-owner-group -Zxz --build debian/${package} ${file} IN ${top})
endfunction()

# The package itself.
stage(${name} lodziarnia debian)
set(programs "")
foreach(file IN LISTS files)
    if(file MATCHES "^usr/bin/")
        list(APPEND programs -edebian/${name}/${file})
    endif()
endforeach()
# dpkg-shlibdeps asks for a debian/control, but reads nothing it needs here.
file(WRITE ${top}/debian/control "")
run(dpkg-shlibdeps -O ${programs} IN ${top})
string(REGEX MATCH "shlibs:Depends=([^\n]*)" depends "${output}")
set(depends "${CMAKE_MATCH_1}")
description("${CPACK_LODZIARNIA_DESCRIPTION}" text)
set(deb ${top}/${name}_${version}_${arch}.deb)
build(${name} "Package: ${name}
Version: ${version}
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${size}
Depends: ${depends}
Section: misc
Priority: optional
Description: ${text}
" ${deb})

# Its debug symbols, named and described as Debian names and describes its own.
stage(${name}-dbgsym dbgsym)
set(ids "")
foreach(file IN LISTS files)
    if(file MATCHES "^usr/lib/debug/\\.build-id/(..)/(.+)\\.debug$")
        list(APPEND ids ${CMAKE_MATCH_1}${CMAKE_MATCH_2})
    endif()
endforeach()
list(SORT ids)
list(JOIN ids " " ids)
set(ddeb ${top}/${name}-dbgsym_${version}_${arch}.ddeb)
build(${name}-dbgsym "Package: ${name}-dbgsym
Source: ${name}
Version: ${version}
Auto-Built-Package: debug-symbols
Architecture: ${arch}
Maintainer: ${CPACK_PACKAGE_CONTACT}
Installed-Size: ${size}
Depends: ${name} (= ${version})
Section: debug
Priority: optional
Description: debug symbols for ${name}
Build-Ids: ${ids}
" ${ddeb})

include(${CMAKE_CURRENT_LIST_DIR}/Sha256Sums.cmake)
write_sha256sums(${top}/SHA256SUMS ${deb} ${ddeb})
set(CPACK_EXTERNAL_BUILT_PACKAGES ${deb} ${ddeb} ${top}/SHA256SUMS)
