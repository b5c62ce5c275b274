# `cpack -G DEB` in the build folder: one Debian package with gridmint, both
# libraries, their headers and the examples, installed below /usr. Its
# dependencies are worked out from the libraries the binaries link.
set(CPACK_PACKAGE_NAME sheetforge)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "gridmint turns an XML export of product data (parts, part lists, documents, folders) into one formatted workbook; libsheetforge and libquillon do the work and can be used on their own.")
set(CPACK_PACKAGE_CONTACT "Sheetforge developers <sheetforge@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A shlibs file and the ldconfig trigger, as for any package shipping
# shared libraries.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
include(CPack)
