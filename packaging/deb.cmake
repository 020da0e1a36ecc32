# `cpack -G DEB`: a Debian package of what install.cmake installs, under /usr.
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "The Pelmora developers")
set(CPACK_PACKAGE_CONTACT "The Pelmora developers <packages@pelmora.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "disk cleaner: find what takes space and clean it up")
set(CPACK_PACKAGE_DESCRIPTION
  "Pelmora finds what takes space in the home folder and on mounted disks: junk\n"
  "such as caches, logs, the Trash and developer package caches, duplicate\n"
  "files, large files, and a treemap of any folder or disk. It removes what the\n"
  "user selects and refuses system folders and home folders.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://pelmora.app")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# `pelmora` carries the window program inside itself and starts it from
# memory, so the libraries of the window (GTK, WebKitGTK) are needed but
# appear in no installed file. dpkg-shlibdeps therefore looks at both
# programs at packaging time (packaging/shlibdeps.cmake).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_PELMORA_LINKED_PROGRAMS)
foreach(program pelmora pelmora-window)
  if(TARGET ${program})
    get_target_property(program_dir ${program} BINARY_DIR)
    list(APPEND CPACK_PELMORA_LINKED_PROGRAMS "${program_dir}/${program}")
  endif()
endforeach()
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/shlibdeps.cmake")

# Debian asks every package for its copyright and its changelog.
install(FILES "${CMAKE_CURRENT_LIST_DIR}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
set(changelog_gz "${CMAKE_BINARY_DIR}/changelog.gz")
add_custom_command(
  OUTPUT "${changelog_gz}"
  COMMAND gzip -9 --no-name --stdout "${CMAKE_CURRENT_LIST_DIR}/changelog" > "${changelog_gz}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/changelog")
add_custom_target(pelmora_changelog ALL DEPENDS "${changelog_gz}")
install(FILES "${changelog_gz}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

include(CPack)
