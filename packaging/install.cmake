# What `cmake --install` puts where a Linux desktop looks for it: the binary,
# the menu entry, the icons of the hicolor theme and the AppStream metainfo.
# The data files are named by the application id, which the desktop uses to
# tie the entry, the icon, the metainfo and the running window together.
# Two components, one Debian package each (deb.cmake): "cli", the command
# line and browser mode, which need no desktop; "desktop", the window
# program and what the desktop shows of it.
include(GNUInstallDirs)

# The id comes from the program's own identity, so the installed names and
# the window's class cannot drift apart.
file(STRINGS "${CMAKE_SOURCE_DIR}/src/app/identity.hpp" id_line REGEX "kBundleIdentifier = \"[^\"]+\"")
string(REGEX MATCH "\"([^\"]+)\"" _ "${id_line}")
set(PELMORA_APP_ID "${CMAKE_MATCH_1}")
set(data_dir "${CMAKE_SOURCE_DIR}/data")
foreach(data_file "${PELMORA_APP_ID}.desktop" "${PELMORA_APP_ID}.metainfo.xml" "${PELMORA_APP_ID}.svg")
  if(NOT EXISTS "${data_dir}/${data_file}")
    message(FATAL_ERROR "data/${data_file} is missing: the data files are named by the application id")
  endif()
endforeach()

install(TARGETS pelmora RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT cli)
if(TARGET pelmora-window)
  install(TARGETS pelmora-window RUNTIME DESTINATION "${PELMORA_WINDOW_INSTALL_DIR}" COMPONENT desktop)
endif()
install(FILES "${data_dir}/${PELMORA_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications"
  COMPONENT desktop)
install(FILES "${data_dir}/${PELMORA_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo"
  COMPONENT desktop)

# Icons: the drawing itself as the scalable icon, and bitmaps made from it for
# the sizes that desktops look up first.
set(icon_svg "${data_dir}/${PELMORA_APP_ID}.svg")
set(icon_dir "${CMAKE_INSTALL_DATADIR}/icons/hicolor")
install(FILES "${icon_svg}" DESTINATION "${icon_dir}/scalable/apps" COMPONENT desktop)
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(icon_pngs)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(png "${CMAKE_BINARY_DIR}/icons/${size}x${size}/${PELMORA_APP_ID}.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND "${RSVG_CONVERT}" --width=${size} --height=${size} --output "${png}" "${icon_svg}"
    DEPENDS "${icon_svg}"
    VERBATIM)
  list(APPEND icon_pngs "${png}")
  install(FILES "${png}" DESTINATION "${icon_dir}/${size}x${size}/apps" COMPONENT desktop)
endforeach()
add_custom_target(pelmora_icons ALL DEPENDS ${icon_pngs})

# The manual page, compressed as Debian wants it (and man reads it), and the
# bash completion under the command's name, where bash-completion loads it on
# first use.
set(man_gz "${CMAKE_BINARY_DIR}/pelmora.1.gz")
add_custom_command(
  OUTPUT "${man_gz}"
  COMMAND gzip -9 --no-name --stdout "${CMAKE_CURRENT_LIST_DIR}/pelmora.1" > "${man_gz}"
  DEPENDS "${CMAKE_CURRENT_LIST_DIR}/pelmora.1")
add_custom_target(pelmora_man ALL DEPENDS "${man_gz}")
install(FILES "${man_gz}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT cli)
install(FILES "${CMAKE_CURRENT_LIST_DIR}/pelmora.bash-completion"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" RENAME pelmora COMPONENT cli)
