# write_sha256sums(OUTPUT FILE...): writes the SHA-256 checksum of each FILE
# into OUTPUT, in the form that `sha256sum -c` reads from the files' folder.
function(write_sha256sums output)
    set(sums "")
    foreach(file IN LISTS ARGN)
        file(SHA256 ${file} sum)
        get_filename_component(name ${file} NAME)
        string(APPEND sums "${sum}  ${name}\n")
    endforeach()
    file(WRITE ${output} "${sums}")
endfunction()
