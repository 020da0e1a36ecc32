# Read by cpack: the package's dependencies, from dpkg-shlibdeps over every
# program the package runs, including the window program that exists only
# inside `pelmora` once installed.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work "${CPACK_TOPLEVEL_DIRECTORY}/shlibdeps")
  # dpkg-shlibdeps wants to stand in a source package.
  file(MAKE_DIRECTORY "${work}/debian")
  file(WRITE "${work}/debian/control" "")
  set(args)
  foreach(program IN LISTS CPACK_PELMORA_LINKED_PROGRAMS)
    list(APPEND args "-e${program}")
  endforeach()
  execute_process(
    COMMAND dpkg-shlibdeps -O ${args}
    WORKING_DIRECTORY "${work}"
    OUTPUT_VARIABLE found
    ERROR_VARIABLE problems
    RESULT_VARIABLE status
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REMOVE_RECURSE "${work}")
  if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=(.+)$")
    message(FATAL_ERROR "dpkg-shlibdeps could not name the package's dependencies: ${problems}")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endif()
