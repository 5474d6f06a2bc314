# The Debian package (scripts/package): CPack's DEB generator over the install rules. The
# libraries the program links are found by dpkg-shlibdeps (dpkg-dev) when cpack runs
# (ZeltPackageDepends.cmake.in); what it loads or reads without linking cannot be found that way
# and is named here: the icon theme its symbols come from and the fonts it draws with.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelt)
set(CPACK_PACKAGE_VENDOR "Zelt")
set(CPACK_PACKAGE_CONTACT "Zelt developers <zelt@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Personal medical records, readable and searchable")
# The summary is the first line of the package's description; this is the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Zelt keeps one person's own medical records in one private folder and
makes them readable, searchable and answerable: documents, labs, vitals,
conditions, medications and a timeline.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(ZELT_PACKAGED_PROGRAM ${CMAKE_BINARY_DIR}/bin/Zeltara)
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZeltPackageDepends.cmake.in ${CMAKE_BINARY_DIR}/ZeltPackageDepends.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/ZeltPackageDepends.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "breeze-icon-theme, fonts-inter, fonts-dejavu-core")
# Opening files and folders in other programs; old Word files.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "antiword")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
