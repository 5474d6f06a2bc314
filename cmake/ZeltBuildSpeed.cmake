# Settings that keep the build and the test runs within CI's budget on a small machine
# (docs/building-and-testing.md: ".ci/run takes about ..."). Each was measured; see its section
# "CI and its time".

# zelt_link_with_lld(): links every target of this directory and below with LLD when it is
# installed. GNU ld spends minutes of a sanitizer build on the large test executables; LLD
# does the same links in about a quarter of the time.
function(zelt_link_with_lld)
  find_program(ZELT_LLD ld.lld)
  if(ZELT_LLD)
    add_link_options(-fuse-ld=lld)
  else()
    message(STATUS "ld.lld not found: linking with the default linker (slower); scripts/install-deps installs it")
  endif()
endfunction()

# zelt_sanitizer_build_settings(): for the builds that only run the tests (AddressSanitizer and
# ThreadSanitizer). Line tables (-g1) are all that the sanitizers' reports need for file:line;
# full debug info makes the objects several times larger and the build slower. Configure with
# -DZELT_FULL_DEBUG_INFO=ON to step through a test in a debugger.
#
# The AddressSanitizer executables are linked without PIE: their instrumented globals carry
# millions of relocations that a position-independent executable applies at every start, and
# the suites start their executables once per test suite.
function(zelt_sanitizer_build_settings)
  if(NOT ZELT_FULL_DEBUG_INFO)
    add_compile_options($<$<CONFIG:Debug>:-g1>)
  endif()
  if(ZELT_SANITIZE)
    add_link_options($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
  endif()
  # The executables' debug sections compressed (zlib) by the linker: each of the many test
  # executables holds the whole core and application, and their line tables and strings took a
  # quarter of the build folder's 16 GB. The objects stay as they are, so compiling costs nothing
  # more; each link about half a second. The sanitizers' symbolizer and gdb read them as they are.
  add_link_options(-Wl,--compress-debug-sections=zlib)
endfunction()

# zelt_unity_build(<target> [BATCH_SIZE <n>]): compiles <target>'s sources <n> at a time as one
# translation unit (a unity build) when ZELT_UNITY_BUILD is on, so that the standard library,
# nlohmann and GoogleTest are parsed once per batch instead of once per file. Sources are batched
# folder by folder (a test target's tests/<folder>), so a file shares its unit only with its
# neighbours. Helpers in anonymous namespaces therefore need names that are unique within their
# folder; the test BatchNames.NoFolderDefinesANameTwice (cmake/CheckBatchNames.py) checks it.
# Turn ZELT_UNITY_BUILD off to recompile one file at a time while editing.
option(ZELT_UNITY_BUILD "Compile the core, the application and their tests in batches (unity build)" ON)

function(zelt_unity_build target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH_SIZE" "")
  if(NOT ZELT_UNITY_BUILD)
    return()
  endif()
  if(NOT arg_BATCH_SIZE)
    set(arg_BATCH_SIZE 16)
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(counts "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
    cmake_path(GET path PARENT_PATH folder)
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR batch "${count_${key}} / ${arg_BATCH_SIZE}")
    math(EXPR count_${key} "${count_${key}} + 1")
    cmake_path(GET folder FILENAME name)
    set_property(SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY UNITY_GROUP "${name}_${batch}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A type of a file's anonymous namespace, as a test fixture's, is "used in a header" once the
  # file is included into a batch; it is still private to that one batch.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
endfunction()

# zelt_precompile_headers(<target> [GTEST] [QT_CORE] [QT_WIDGETS]): parses the standard library
# headers most files include, and GoogleTest or Qt where asked, once per target instead of once
# per file (ZELT_PRECOMPILED_HEADERS), when the files compile one by one (ZELT_UNITY_BUILD off,
# as while editing). The compiler cache keeps working with them: the launcher's
# sloppiness lets it hash the precompiled header's source in place of the header itself.
option(ZELT_PRECOMPILED_HEADERS "Precompile the standard library, GoogleTest and Qt headers where files compile one by one" ON)

function(zelt_precompile_headers target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST;QT_CORE;QT_WIDGETS" "" "")
  if(NOT ZELT_PRECOMPILED_HEADERS)
    return()
  endif()
  # A batched target parses these headers once per batch already; making the precompiled
  # header then costs more than it saves (measured: the whole dev build took a tenth longer).
  if(ZELT_UNITY_BUILD)
    return()
  endif()
  # Making the precompiled header costs about as much as compiling three files; fewer do not
  # win it back.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 4)
    return()
  endif()
  set(headers <algorithm> <array> <chrono> <cstdint> <filesystem> <functional> <map> <memory>
              <optional> <set> <string> <string_view> <utility> <vector>)
  if(arg_GTEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  if(arg_QT_CORE OR arg_QT_WIDGETS)
    list(APPEND headers <QObject> <QPointer> <QString> <QTimer>)
  endif()
  if(arg_QT_WIDGETS)
    list(APPEND headers <QBoxLayout> <QLabel> <QPainter> <QPushButton> <QWidget>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
