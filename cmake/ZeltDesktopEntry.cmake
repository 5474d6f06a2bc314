# Writes the desktop entry into share/applications of the install tree, its Exec line naming
# the installed program by its full path, so that the entry starts the right program under any
# prefix, also one outside PATH. Run by the install step (install(SCRIPT)) or by hand:
#
#   DESTDIR=/stage cmake -DCMAKE_INSTALL_PREFIX=/opt/zelt -P cmake/ZeltDesktopEntry.cmake

if(NOT DEFINED CMAKE_INSTALL_PREFIX OR CMAKE_INSTALL_PREFIX STREQUAL "")
  message(FATAL_ERROR "ZeltDesktopEntry.cmake needs CMAKE_INSTALL_PREFIX")
endif()
set(_program "${CMAKE_INSTALL_PREFIX}/bin/Zeltara")

# A program path with characters the Exec key reserves is quoted; inside the quotes '"', '`',
# '$' and '\' take a backslash, and every backslash is doubled again as the key's value is a
# string. A '%' is written "%%" in either form.
if(_program MATCHES "^[A-Za-z0-9/._+-]+$")
  set(ZELT_EXEC "${_program}")
else()
  string(REPLACE "\\" "\\\\\\\\" _quoted "${_program}")
  string(REPLACE "\"" "\\\\\"" _quoted "${_quoted}")
  string(REPLACE "`" "\\\\`" _quoted "${_quoted}")
  string(REPLACE "$" "\\\\$" _quoted "${_quoted}")
  set(ZELT_EXEC "\"${_quoted}\"")
endif()
string(REPLACE "%" "%%" ZELT_EXEC "${ZELT_EXEC}")

set(_entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/zelt.desktop")
message(STATUS "Installing: ${_entry}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/../resources/desktop/zelt.desktop.in" "${_entry}" @ONLY)
