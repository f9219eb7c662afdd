# Run by `cmake --install`: writes the desktop entry with an Exec that names the executable under
# the prefix chosen for this install (`--prefix` may differ from the one the build was set up
# with). Set before this script: MW_DESKTOP_TEMPLATE, MW_BINDIR, MW_APPLICATIONS_DIR.
set(executable "${CMAKE_INSTALL_PREFIX}/${MW_BINDIR}/meterwick")
# An Exec path with blanks or quoting characters would need the entry's own escaping.
if(executable MATCHES "[ \t\"'\\\\$`]")
    message(FATAL_ERROR "Install prefix must not contain blanks or quotes: ${CMAKE_INSTALL_PREFIX}")
endif()
set(MW_DESKTOP_EXEC "${executable}")
file(READ "${MW_DESKTOP_TEMPLATE}" entry)
string(CONFIGURE "${entry}" entry @ONLY)
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${MW_APPLICATIONS_DIR}")
message(STATUS "Installing: ${folder}/meterwick.desktop")
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${folder}/meterwick.desktop" "${entry}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${folder}/meterwick.desktop")
