# The install tree mirrors the build tree: the program in bin/ and its resources in share/zelt/
# (the sample library, the fonts, the mark), which it finds relative to itself, so any prefix
# works. The desktop gets the entry, the icon and the backup file type.
#
#   zelt_install_rules()   after the program's target and ZELT_SHARE_DIR exist

# Installing and packaging take what the build made and build nothing themselves: scripts/package
# and the install tests build the program and the sample library first, never the whole tree.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

function(zelt_install_rules)
  install(TARGETS Zeltara RUNTIME DESTINATION bin)
  # Whatever the build put into share/zelt, readable by every user whatever the build's modes
  # were: the library code makes private files, and an installed sample must be copyable.
  install(DIRECTORY ${ZELT_SHARE_DIR}/ DESTINATION share/zelt
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

  set(desktop ${PROJECT_SOURCE_DIR}/resources/desktop)
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/ZeltDesktopEntry.cmake)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/zelt.svg DESTINATION share/icons/hicolor/scalable/apps)
  install(FILES ${desktop}/zelt.xml DESTINATION share/mime/packages)
endfunction()
