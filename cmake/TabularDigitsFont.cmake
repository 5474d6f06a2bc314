# Equal-width digits: Qt 6.4 has no switch for font features and Inter's default digits are
# proportional, so the build derives "Inter Tabular" from the installed Inter (fonts-inter),
# its default digits mapped to the tabular forms, into share/zelt/fonts beside bin/. Needs
# python3-fonttools (scripts/install-deps) and no network.
#
#   zelt_tabular_digit_fonts(<target>)   builds the fonts before <target>

set(ZELT_INTER_DIR /usr/share/fonts/opentype/inter CACHE PATH "Folder of the installed Inter fonts (Inter-<Style>.otf)")

# The Python that has fontTools: Debian's own first (a Python from elsewhere on PATH usually
# lacks the Debian module).
function(_zelt_find_font_python out)
  find_program(_zelt_path_python NAMES python3)
  foreach(candidate /usr/bin/python3 ${_zelt_path_python})
    if(EXISTS ${candidate})
      execute_process(COMMAND ${candidate} -c "import fontTools" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
      if(NOT failed)
        set(${out} ${candidate} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "No python3 with fontTools to derive the tabular-digit fonts: run scripts/install-deps (python3-fonttools)")
endfunction()

function(zelt_tabular_digit_fonts target)
  if(NOT ZELT_FONT_PYTHON)
    _zelt_find_font_python(python)
    set(ZELT_FONT_PYTHON ${python} CACHE FILEPATH "Python with fontTools, for the tabular-digit fonts")
  endif()
  set(script ${PROJECT_SOURCE_DIR}/cmake/TabularDigitsFont.py)
  set(output ${CMAKE_BINARY_DIR}/share/zelt/fonts)
  set(inputs)
  set(outputs)
  foreach(style Regular Medium SemiBold Bold)
    if(NOT EXISTS ${ZELT_INTER_DIR}/Inter-${style}.otf)
      message(FATAL_ERROR "${ZELT_INTER_DIR}/Inter-${style}.otf is missing: run scripts/install-deps (fonts-inter)")
    endif()
    list(APPEND inputs ${ZELT_INTER_DIR}/Inter-${style}.otf)
    list(APPEND outputs ${output}/InterTabular-${style}.otf)
  endforeach()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${ZELT_FONT_PYTHON} ${script} ${output} ${inputs}
    DEPENDS ${script} ${inputs}
    COMMENT "Deriving the tabular-digit fonts from Inter"
    VERBATIM)
  add_custom_target(zelt_tabular_digit_fonts DEPENDS ${outputs})
  add_dependencies(${target} zelt_tabular_digit_fonts)
endfunction()
