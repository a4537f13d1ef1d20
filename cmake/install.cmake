# What `cmake --install` puts in place, in the GNUInstallDirs layout. The Debian packages are made
# of the same files by debian/ (dpkg-buildpackage), which says which package holds which.

# Debian's man pages are compressed; -n keeps the file the same from build to build.
set(man_page ${CMAKE_BINARY_DIR}/man/murvex.1)
add_custom_command(OUTPUT ${man_page}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/murvex.1 ${man_page}
                   COMMAND gzip -9nf ${man_page}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/murvex.1 VERBATIM)
add_custom_target(murvex_man_page ALL DEPENDS ${man_page}.gz)

install(TARGETS murvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME murvex)
# The launcher's entry and its icons open the window, so they come with it: a menu item that could
# only fail is none.
if(MURVEX_WITH_WINDOW)
  install(TARGETS murvex_window LIBRARY DESTINATION ${MURVEX_WINDOW_MODULE_DIR})
  install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(DIRECTORY ${MURVEX_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# The packages' version: the program's, as debian/changelog names it (the packages are Debian's
# native format, so there is no Debian revision).
set(MURVEX_PACKAGE_VERSION ${PROJECT_VERSION})
