# Unity builds: a target's sources are compiled a few at a time as one
# translation unit, so the headers every file includes, and the templates
# they instantiate (JSON, fmt, GoogleTest), are parsed and generated once per
# batch instead of once per file. On the two-core build machine this nearly
# halves the CPU time of a fresh build.
#
# CMake's own unity build writes the sources' absolute paths into its batch
# files, which would make every clone's batches differ for the compiler cache;
# these batches name the sources relative to the checkout instead, so a clone
# in another folder still hits the cache of an earlier one.
#
# Names at file scope meet across the files of a batch: two files' helpers
# in anonymous namespaces need names of their own. A clash is a compile error
# in nearly every case; PELMORA_UNITY=OFF builds file by file to look for one.
option(PELMORA_UNITY "Compile each target's sources in batches (unity build)" ON)
# A changed file recompiles its batch, and batches are what the cores share:
# small batches keep both costs low.
set(PELMORA_UNITY_BATCH 6 CACHE STRING "Source files per unity batch")

# pelmora_unity(<target>): batches the target's C++ sources of the checkout;
# generated sources, those with definitions or options of their own and
# those marked SKIP_UNITY_BUILD_INCLUSION stay alone.
function(pelmora_unity target)
  if(NOT PELMORA_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(alone "")
  set(batched "")
  foreach(src IN LISTS sources)
    get_filename_component(path "${src}" ABSOLUTE BASE_DIR "${source_dir}")
    get_source_file_property(skip "${path}" SKIP_UNITY_BUILD_INCLUSION)
    # A file's own definitions or options would reach its whole batch.
    get_source_file_property(definitions "${path}" COMPILE_DEFINITIONS)
    get_source_file_property(options "${path}" COMPILE_OPTIONS)
    if(definitions OR options)
      set(skip ON)
    endif()
    string(FIND "${path}" "${CMAKE_SOURCE_DIR}/" in_checkout)
    # Build folders may lie inside the checkout; what is made there stays alone.
    string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
    get_source_file_property(generated "${path}" GENERATED)
    if(path MATCHES "\\.cpp$" AND in_checkout EQUAL 0 AND NOT in_build EQUAL 0 AND NOT generated AND NOT skip)
      list(APPEND batched "${path}")
    else()
      list(APPEND alone "${src}")
    endif()
  endforeach()
  list(LENGTH batched count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batched)
  set(batch_files "")
  set(text "")
  set(in_batch 0)
  set(index 0)
  foreach(path IN LISTS batched)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}" "${path}")
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    list(LENGTH batch_files done)
    math(EXPR seen "${done} * ${PELMORA_UNITY_BATCH} + ${in_batch}")
    if(in_batch EQUAL PELMORA_UNITY_BATCH OR seen EQUAL count)
      set(batch "${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp")
      # Written only when it changes, so an unchanged batch is not rebuilt.
      file(CONFIGURE OUTPUT "${batch}" CONTENT "${text}" @ONLY)
      list(APPEND batch_files "${batch}")
      math(EXPR index "${index} + 1")
      set(text "")
      set(in_batch 0)
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${alone} ${batch_files})
  target_include_directories(${target} PRIVATE "${CMAKE_SOURCE_DIR}")
endfunction()
