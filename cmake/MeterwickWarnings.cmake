# Warnings are errors on our own targets only; Qt and QCoro headers come in as system headers.
function(mw_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wnon-virtual-dtor -Wshadow=local)
endfunction()
