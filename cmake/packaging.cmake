# `cpack -G DEB` in the build folder makes an installable Debian package from the install rules.
set(CPACK_PACKAGE_NAME "quorvel")
set(CPACK_PACKAGE_VENDOR "Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel developers <developers@quorvel.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "HTML page optimizer: desktop program and command line")
# Lines of the extended description stay under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "Quorvel makes HTML pages smaller: it removes blank lines, leading blanks,"
    "paragraph and font tags, comments and needless quotes, shortens tags and"
    "applies a find-and-replace table. The desktop program edits, optimizes,"
    "previews and saves pages; quorvel-cli does the same for whole folders.")
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION "web")
# The libraries come from dpkg-shlibdeps; Qt's platform plugins are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(QUORVEL_BUILD_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, xdg-utils")
endif()
include(CPack)
