# Registers one CTest test per GoogleTest suite of a test executable, found
# after each link (as gtest_discover_tests finds single tests). An
# instrumented test program takes a quarter of a second to start, so the
# sanitizer build runs each suite in one process instead of each test.
set(PELMORA_SUITE_LISTER "${CMAKE_CURRENT_LIST_DIR}/suite_tests_list.cmake")

function(pelmora_suite_tests target)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:${target}>" -D "CTEST_FILE=${ctest_file}"
            -D "WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}" -D "TIMEOUT=600" -P "${PELMORA_SUITE_LISTER}"
    BYPRODUCTS "${ctest_file}"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()
