# Every build folder compiles through ccache when it is installed. Paths below
# the source folder are rewritten relative to the build folder and the working
# folder is left out of the hash, so a fresh clone in another folder of the
# same machine hits what an earlier clone compiled. Precompiled headers come
# in through -include, which ccache takes with the pch sloppiness.
option(PELMORA_CCACHE "Compile through ccache when it is installed" ON)
find_program(PELMORA_CCACHE_PROGRAM ccache)
if(PELMORA_CCACHE AND PELMORA_CCACHE_PROGRAM)
  set(pelmora_launcher env
    "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    "${PELMORA_CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER ${pelmora_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${pelmora_launcher})
endif()
