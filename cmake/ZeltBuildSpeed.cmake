# Settings that keep the build and the test runs within CI's budget on a small machine
# (README: ".ci/run takes about ..."). Each was measured; see the README's commands section.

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
endfunction()
