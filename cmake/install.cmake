# What `cmake --install` puts in place, in the GNUInstallDirs layout, and the Debian packages made
# of the same files by `cpack -G DEB`.

# Debian's man pages are compressed; -n keeps the file the same from build to build.
set(man_page ${CMAKE_BINARY_DIR}/man/murvex.1)
add_custom_command(OUTPUT ${man_page}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/murvex.1 ${man_page}
                   COMMAND gzip -9nf ${man_page}
                   DEPENDS ${PROJECT_SOURCE_DIR}/docs/murvex.1 VERBATIM)
add_custom_target(murvex_man_page ALL DEPENDS ${man_page}.gz)

install(TARGETS murvex RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(DIRECTORY ${MURVEX_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME murvex
        COMPONENT program)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME murvex)
set(CPACK_PACKAGE_VENDOR MURVEX)
set(CPACK_PACKAGE_CONTACT "MURVEX maintainers <maintainers@murvex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk-space chart in the look of a classic DOS program")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "MURVEX shows how full a drive is on one 640 x 350, 16-colour chart screen: a capacity bar,
a free and used bar, a disk cylinder, the figures, the date and a running clock. It runs in a
desktop window, in any terminal, or without a display for scripts, where it can write the chart
as a PNG image.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The libraries the binaries link decide the Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
include(CPack)
