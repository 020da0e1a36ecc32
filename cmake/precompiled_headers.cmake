# Headers nearly every source parses (the standard library's containers,
# nlohmann/json through the reply type, fmt), compiled once per build folder
# and reused by every library; the tests add GoogleTest.
# The fuzz build compiles a handful of files and does without.
set(PELMORA_LIBRARY_PCH
  <algorithm> <array> <atomic> <chrono> <cstdint> <expected> <filesystem> <functional>
  <memory> <mutex> <optional> <string> <string_view> <utility> <vector>
  <fmt/format.h> <nlohmann/json.hpp>)
set(PELMORA_TEST_PCH ${PELMORA_LIBRARY_PCH}
  <future> <map> <random> <regex> <set> <sstream> <thread>
  <gtest/gtest.h>)

# pelmora_library_pch(<target> [EXTRA <headers>...])
# The platform library, which every other stands on, builds the headers; the
# others reuse its copy, but for a target that also wants headers of its own.
function(pelmora_library_pch target)
  cmake_parse_arguments(ARG "" "" "EXTRA" ${ARGN})
  if(PELMORA_FUZZ)
    return()
  endif()
  if(target STREQUAL "pelmora_platform" OR ARG_EXTRA)
    target_precompile_headers(${target} PRIVATE ${PELMORA_LIBRARY_PCH} ${ARG_EXTRA})
  else()
    target_precompile_headers(${target} REUSE_FROM pelmora_platform)
  endif()
endfunction()
