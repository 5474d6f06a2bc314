# Fails when a file of <ROOT>/<MODULE> includes a header of a folder (under PREFIX) that the
# module may not include. Run by the build (cmake -P) before the module compiles:
#   -DROOT=<source folder holding the folders> -DMODULE=<folder> -DALLOWED=<folder,folder,...>
#   -DSTAMP=<file>
# Optional:
#   -DPREFIX=<first part of the include paths checked; ZeltCore when not given>
#   -DTABLES=<file,...> -DTABLE_ALLOWED=<folder,...>: these files of the module may also
#     include those folders
#   -DHINT=<what to do instead, ending the message>

cmake_minimum_required(VERSION 3.25)
if(NOT PREFIX)
  set(PREFIX ZeltCore)
endif()
if(NOT HINT)
  set(HINT "Declare the dependency in ZeltCore/CMakeLists.txt, or move the code")
endif()
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" tables "${TABLES}")
string(REPLACE "," ";" table_allowed "${TABLE_ALLOWED}")
file(GLOB_RECURSE files ${ROOT}/${MODULE}/*.cpp ${ROOT}/${MODULE}/*.hpp)
set(failures "")
foreach(file IN LISTS files)
  get_filename_component(name ${file} NAME)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]${PREFIX}/[^/]+/")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]${PREFIX}/([^/]+)/.*$" "\\1" folder "${line}")
    if(folder STREQUAL MODULE OR folder IN_LIST allowed)
      continue()
    endif()
    if(name IN_LIST tables AND folder IN_LIST table_allowed)
      continue()
    endif()
    file(RELATIVE_PATH shown ${ROOT}/.. ${file})
    string(STRIP "${line}" line)
    string(APPEND failures "\n  ${shown}: ${line}")
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${PREFIX}/${MODULE} includes a folder it does not depend on (it depends on: "
                      "${ALLOWED}). ${HINT}:${failures}")
endif()
file(TOUCH ${STAMP})
