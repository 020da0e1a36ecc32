# `cpack -G DEB`: two Debian packages of what install.cmake installs, under
# /usr, one per component: pelmora-cli (the command line and browser mode)
# and pelmora (the desktop window, its menu entry and icons), which depends on
# pelmora-cli of the same version. dpkg-shlibdeps names each package's
# libraries from its own programs, so pelmora-cli pulls in no desktop library.
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "The Pelmora developers")
set(CPACK_PACKAGE_CONTACT "The Pelmora developers <packages@pelmora.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_COMPONENT_DESKTOP_DEPENDS cli)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLI_PACKAGE_NAME pelmora-cli)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME pelmora)
set(CPACK_DEBIAN_CLI_PACKAGE_SOURCE pelmora)
set(pelmora_about
  "Pelmora finds what takes space in the home folder and on mounted disks: junk\n"
  "such as caches, logs, the Trash and developer package caches, duplicate\n"
  "files, large files, and a treemap of any folder or disk. It removes what the\n"
  "user selects and refuses system folders and home folders.\n")
string(JOIN "" CPACK_DEBIAN_CLI_DESCRIPTION
  "disk cleaner: command line and browser mode\n" ${pelmora_about}
  "This package holds the command line (junk, dupes, large, usage, volumes,\n"
  "clean, restore, trash) and browser mode, which serves the interface to a\n"
  "browser on 127.0.0.1; it needs no desktop libraries, for servers and SSH.")
string(JOIN "" CPACK_DEBIAN_DESKTOP_DESCRIPTION
  "disk cleaner: find what takes space and clean it up\n" ${pelmora_about}
  "This package adds the desktop window, its menu entry and icons.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelmora.app")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Debian asks every package for its copyright and its changelog. The
# copyright also lists the libraries of the embedded interface, written from
# its lock file at build time.
find_program(NODE_EXECUTABLE node REQUIRED)
set(copyright "${CMAKE_BINARY_DIR}/copyright")
add_custom_command(
  OUTPUT "${copyright}"
  COMMAND "${NODE_EXECUTABLE}" "${CMAKE_CURRENT_LIST_DIR}/copyright.mjs" "${CMAKE_CURRENT_LIST_DIR}/copyright"
    "${CMAKE_SOURCE_DIR}/ui" > "${copyright}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/copyright.mjs" "${CMAKE_CURRENT_LIST_DIR}/copyright"
    "${CMAKE_SOURCE_DIR}/ui/package-lock.json")
add_custom_target(pelmora_copyright ALL DEPENDS "${copyright}")
set(changelog_gz "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(
  OUTPUT "${changelog_gz}"
  COMMAND gzip -9 --no-name --stdout "${CMAKE_CURRENT_LIST_DIR}/changelog" > "${changelog_gz}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/changelog")
add_custom_target(pelmora_changelog ALL DEPENDS "${changelog_gz}")
foreach(component_package cli:pelmora-cli desktop:pelmora)
  string(REPLACE ":" ";" pair "${component_package}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  install(FILES "${copyright}" "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DATADIR}/doc/${package}"
    COMPONENT ${component})
endforeach()

include(CPack)
