# Runs the include check of the application's folders on small trees written under WORK and
# fails when it lets through what a folder may not include, or rejects what it may.
#   cmake -DSCRIPT=<cmake/CheckModuleIncludes.cmake> -DWORK=<scratch folder> -P IncludeCheckTest.cmake

cmake_minimum_required(VERSION 3.25)
set(screen_may_include "Model,Shared,Measurements,Views,DocumentDetail")
set(failures "")

# check(<case> <folder> <file> <line> <allowed> <tables> <table-allowed> PASS|FAIL)
function(check case folder file line allowed tables table_allowed expected)
  set(root ${WORK}/${case}/Zeltara)
  file(REMOVE_RECURSE ${WORK}/${case})
  file(WRITE ${root}/${folder}/${file} "#pragma once\n\n${line}\n\nnamespace zeltara {}\n")
  # A neighbour that keeps to the rules never makes the check fail.
  file(WRITE ${root}/${folder}/Fine.cpp "#include \"Zeltara/${folder}/Fine.hpp\"\n#include \"ZeltCore/util/Strings.hpp\"\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DMODULE=${folder} -DALLOWED=${allowed} -DPREFIX=Zeltara
            -DTABLES=${tables} -DTABLE_ALLOWED=${table_allowed} -DSTAMP=${WORK}/${case}/stamp -P ${SCRIPT}
    RESULT_VARIABLE result ERROR_VARIABLE error)
  if(expected STREQUAL "FAIL")
    if(result EQUAL 0)
      set(failures "${failures}\n  ${case}: passed, should have failed" PARENT_SCOPE)
    elseif(NOT error MATCHES "Zeltara/${folder}/${file}")
      set(failures "${failures}\n  ${case}: the message does not name the file: ${error}" PARENT_SCOPE)
    endif()
  elseif(NOT result EQUAL 0)
    set(failures "${failures}\n  ${case}: failed, should have passed: ${error}" PARENT_SCOPE)
  endif()
endfunction()

set(shell_tables "ScreenTable.cpp,SheetTable.cpp")
set(screens "Documents,Inbox,QuickLook,DocumentDetail")
set(shell_may_include "Model,Shared,Measurements,Views")

check(screen-includes-another Inbox InboxScreen.cpp "#include \"Zeltara/Documents/DocumentRows.hpp\""
      ${screen_may_include} "" "" FAIL)
check(screen-includes-shell Documents MergeSheet.cpp "#include \"Zeltara/Shell/ScreenTable.hpp\""
      ${screen_may_include} "" "" FAIL)
check(spaced-angled-include Inbox InboxScreen.hpp "  #  include <Zeltara/QuickLook/QuickLookSheet.hpp>"
      ${screen_may_include} "" "" FAIL)
check(screen-includes-kit Inbox InboxScreen.cpp
      "#include \"Zeltara/Model/AppModel.hpp\"\n#include \"Zeltara/Views/Look.hpp\"\n#include \"Zeltara/Shared/Workspace.hpp\"\n#include \"Zeltara/Shared/Fmt.hpp\"\n#include \"Zeltara/Measurements/TimeRange.hpp\"\n#include \"Zeltara/Inbox/InboxQueueTable.hpp\""
      ${screen_may_include} "" "" PASS)
check(commented-include Inbox InboxScreen.cpp "// #include \"Zeltara/Documents/DocumentRows.hpp\""
      ${screen_may_include} "" "" PASS)
check(shell-table-includes-screen Shell ScreenTable.cpp "#include \"Zeltara/Documents/DocumentsScreen.hpp\""
      ${shell_may_include} ${shell_tables} ${screens} PASS)
check(shell-elsewhere-includes-screen Shell Sidebar.cpp "#include \"Zeltara/Inbox/InboxScreen.hpp\""
      ${shell_may_include} ${shell_tables} ${screens} FAIL)
check(table-includes-gallery Shell SheetTable.cpp "#include \"Zeltara/Gallery/Pictures.hpp\""
      ${shell_may_include} ${shell_tables} ${screens} FAIL)

if(failures)
  message(FATAL_ERROR "The include check went wrong:${failures}")
endif()
