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
if(MURVEX_WITH_WINDOW)
  install(TARGETS murvex_window LIBRARY DESTINATION ${MURVEX_WINDOW_MODULE_DIR} COMPONENT window)
endif()
install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT program)
# The launcher's entry and its icons open the window, so they come with it: a menu item that could
# only fail is none.
if(MURVEX_WITH_WINDOW)
  install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT window)
  install(DIRECTORY ${MURVEX_ICON_DIR} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
          COMPONENT window)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/murvex.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME murvex
        COMPONENT program)

# What Debian asks of every package: its copyright, and its changelog compressed as man pages are.
set(debian_changelog ${CMAKE_BINARY_DIR}/doc/changelog.Debian)
add_custom_command(OUTPUT ${debian_changelog}.gz
                   COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/data/changelog.Debian
                           ${debian_changelog}
                   COMMAND gzip -9nf ${debian_changelog}
                   DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog.Debian VERBATIM)
add_custom_target(murvex_debian_changelog ALL DEPENDS ${debian_changelog}.gz)
set(package_components program)
if(MURVEX_WITH_WINDOW)
  list(APPEND package_components window)
endif()
foreach(component IN LISTS package_components)
  if(component STREQUAL "program")
    set(package murvex)
  else()
    set(package murvex-window)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/data/copyright ${debian_changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
  # Where lintian's advice does not fit a package (each file says why).
  install(FILES ${PROJECT_SOURCE_DIR}/data/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
# Directories as Debian has them, whatever the umask of the one who packs.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_NAME murvex)
set(CPACK_PACKAGE_VENDOR MURVEX)
# The packages' revision: the program's version, packed once (changelog.Debian names it).
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(MURVEX_PACKAGE_VERSION ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(CPACK_PACKAGE_CONTACT "MURVEX maintainers <maintainers@murvex.invalid>")
# Each package's description: its summary line, then the text.
# Each package's description: its summary line, then the text, in lines of at most 80 characters.
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "disk-space chart in the look of a classic DOS program
MURVEX shows how full a drive is on one 640 x 350, 16-colour chart screen:
a capacity bar, a free and used bar, a disk cylinder, the figures, the date
and a running clock. It runs in a desktop window, in any terminal, or without
a display for scripts, where it can write the chart as a PNG image.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the binaries link decide the Depends.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Two packages: murvex, and murvex-window with the window module. The module's libraries (SDL2 and
# the desktop's) are loaded only when a window opens; in one package shlibdeps would make them a
# Depends of the program, and a server would have to install a desktop stack to list its drives.
# Apart, each package's Depends still come from its own binary, and murvex only Recommends the
# window, which apt installs by default.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME murvex)
set(CPACK_DEBIAN_PROGRAM_FILE_NAME DEB-DEFAULT)
# libpng is loaded when an image is made, so no binary names it for shlibdeps; the version is the
# one its own package's shlibs ask for.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "libpng16-16 (>= 1.6.2-1)")
if(MURVEX_WITH_WINDOW)
  list(APPEND CPACK_COMPONENTS_ALL window)
  set(CPACK_DEBIAN_PROGRAM_PACKAGE_RECOMMENDS murvex-window)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_NAME murvex-window)
  set(CPACK_DEBIAN_WINDOW_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_WINDOW_PACKAGE_DEPENDS "murvex (= ${MURVEX_PACKAGE_VERSION})")
  # What draws the window's frame and title bar on Wayland; X11 window managers draw their own.
  set(CPACK_DEBIAN_WINDOW_PACKAGE_RECOMMENDS libdecor-0-plugin-1-cairo)
  set(CPACK_DEBIAN_WINDOW_DESCRIPTION "desktop window for MURVEX's disk-space chart
The module that shows MURVEX's chart in a desktop window (SDL2), with the
launcher's menu entry and icons. Without it MURVEX shows the chart on the
terminal, or writes it as a PNG image.")
endif()
include(CPack)

# `cpack --config CPackBuiltConfig.cmake` packages the tree as it is built, without building it
# first, so that the package tests never rebuild what other tests are running. CPack builds the
# build tree's "preinstall" target before installing, and only the Makefile generators have that
# target: naming Ninja here skips the step (nothing is built, so ninja itself is not needed).
file(WRITE ${CMAKE_BINARY_DIR}/CPackBuiltConfig.cmake
     "include(\"${CMAKE_BINARY_DIR}/CPackConfig.cmake\")\nset(CPACK_CMAKE_GENERATOR Ninja)\n")
