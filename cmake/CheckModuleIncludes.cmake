# Fails when a file of ZeltCore/<MODULE> includes a header of a core folder that the module
# does not declare as a dependency. Run by the build (cmake -P) before the module compiles:
#   -DROOT=<ZeltCore source folder> -DMODULE=<folder> -DALLOWED=<folder,folder,...> -DSTAMP=<file>

cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" allowed "${ALLOWED}")
file(GLOB_RECURSE files ${ROOT}/${MODULE}/*.cpp ${ROOT}/${MODULE}/*.hpp)
set(failures "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]ZeltCore/[^/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]ZeltCore/([^/]+)/.*$" "\\1" folder "${line}")
    if(NOT folder STREQUAL MODULE AND NOT folder IN_LIST allowed)
      file(RELATIVE_PATH shown ${ROOT}/.. ${file})
      string(STRIP "${line}" line)
      string(APPEND failures "\n  ${shown}: ${line}")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "ZeltCore/${MODULE} includes a folder it does not depend on (it depends on: "
                      "${ALLOWED}). Declare the dependency in ZeltCore/CMakeLists.txt, or move the "
                      "code:${failures}")
endif()
file(TOUCH ${STAMP})
