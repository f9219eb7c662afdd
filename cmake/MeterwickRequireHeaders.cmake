# mw_require_headers(<imported target> <Debian package>)
# Stops the configuration, naming the package to install, when a target found by find_package
# points at header folders that are not there: Debian ships the private headers of Qt in a
# package of their own, and without it CMake says only that the target "includes non-existent
# path", and only once it generates.
function(mw_require_headers target package)
    get_target_property(dirs ${target} INTERFACE_INCLUDE_DIRECTORIES)
    foreach(dir IN LISTS dirs)
        if(NOT IS_DIRECTORY "${dir}")
            message(FATAL_ERROR "The Debian package ${package} is missing (install it as root: "
                                "./scripts/install-deps.sh): ${target} needs its headers in ${dir}")
        endif()
    endforeach()
endfunction()
