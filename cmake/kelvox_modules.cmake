# Layers and modules as CMake targets.
#
# Every module is a static library that shows its users only its public
# headers: they are linked into a staging folder of the build tree
# (build/include/<target>/api), and that folder is the only include folder the
# target exports. The module's own sources see its private folder as well
# (build/include/<target>/private). So a file that includes another module's
# private header, or a header of a module it does not link, does not compile.
# Link dependencies name only the modules below.
#
#   kelvox_module(kelvox_engine_scene
#     SOURCES  <.cpp files>
#     API      engine/api/scene.h ...     # files or folders, from the top
#     LAYER_API engine/scene/render_mesh.h  # for the modules above in the layer
#     PRIVATE  engine/scene               # folders, from the top
#     DEPS     kelvox_engine_image ...    # modules it stands on
#     LIBS     pugixml::pugixml)          # third-party libraries, private
#
# A module's LAYER_API headers are for the modules above it in its own layer
# only (the engine's render contract): they come with <target>_layer, which
# those modules name in LAYER_DEPS; the layer target never passes them on.
#
# Each module also gets <target>_internal, an interface target that adds the
# private folder: for the module's own white-box tests, fuzz targets, tools
# and benchmarks, never for another module.
#
# kelvox_write_layers() writes what the modules declared to
# build/kelvox_layers.cmake, which the include check reads.

set(KELVOX_STAGE_DIR ${PROJECT_BINARY_DIR}/include)

function(kelvox_stage_paths dest)
  foreach(path ${ARGN})
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${path})
      message(FATAL_ERROR "kelvox_module: ${path} does not exist")
    endif()
    get_filename_component(parent ${dest}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${dest}/${path} SYMBOLIC)
  endforeach()
endfunction()

function(kelvox_module target)
  cmake_parse_arguments(M "" "" "SOURCES;API;LAYER_API;PRIVATE;DEPS;LAYER_DEPS;LIBS;PUBLIC_LIBS"
                        ${ARGN})
  set(stage ${KELVOX_STAGE_DIR}/${target})
  file(REMOVE_RECURSE ${stage})
  kelvox_stage_paths(${stage}/api ${M_API})
  kelvox_stage_paths(${stage}/private ${M_PRIVATE})
  kelvox_stage_paths(${stage}/layer ${M_LAYER_API})

  if(M_SOURCES)
    add_library(${target} STATIC ${M_SOURCES})
    set(scope PUBLIC)
    target_include_directories(${target} PRIVATE ${stage}/private)
    target_compile_options(${target} PRIVATE ${KELVOX_WARNINGS})
    target_link_libraries(${target} PRIVATE ${M_LIBS})
  else()
    add_library(${target} INTERFACE)
    set(scope INTERFACE)
  endif()
  if(M_API)
    target_include_directories(${target} ${scope} ${stage}/api)
  endif()
  target_link_libraries(${target} ${scope} ${M_DEPS} ${M_PUBLIC_LIBS})
  if(M_LAYER_API)
    add_library(${target}_layer INTERFACE)
    target_include_directories(${target}_layer INTERFACE ${stage}/layer)
    target_link_libraries(${target}_layer INTERFACE ${target})
  endif()
  if(M_LAYER_DEPS)
    target_link_libraries(${target} ${scope} ${M_LAYER_DEPS})
  endif()

  add_library(${target}_internal INTERFACE)
  target_link_libraries(${target}_internal INTERFACE ${target} ${M_LIBS})
  if(M_PRIVATE)
    target_include_directories(${target}_internal INTERFACE ${stage}/private)
  endif()

  set_property(GLOBAL APPEND PROPERTY KELVOX_MODULES ${target})
  set_property(GLOBAL PROPERTY KELVOX_${target}_API ${M_API})
  set_property(GLOBAL PROPERTY KELVOX_${target}_LAYER_API ${M_LAYER_API})
  set_property(GLOBAL PROPERTY KELVOX_${target}_PRIVATE ${M_PRIVATE})
  list(TRANSFORM M_LAYER_DEPS REPLACE "_layer$" "")
  set_property(GLOBAL PROPERTY KELVOX_${target}_DEPS ${M_DEPS} ${M_LAYER_DEPS})
  set_property(GLOBAL PROPERTY KELVOX_${target}_LAYER_DEPS ${M_LAYER_DEPS})
endfunction()

# A target that compiles every header of `target`'s folders on its own (one
# generated file per header, with nothing included before it), with the
# include folders and libraries that `target` and `target`'s users have.
function(kelvox_header_check target)
  cmake_parse_arguments(H "" "" "HEADERS;LINK" ${ARGN})
  set(dir ${PROJECT_BINARY_DIR}/header_check/${target})
  set(sources)
  foreach(header ${H_HEADERS})
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${header})
    string(REGEX REPLACE "[/.]" "_" stem ${rel})
    set(cpp ${dir}/${stem}.cpp)
    set(text "#include \"${rel}\"\n")
    if(EXISTS ${cpp})
      file(READ ${cpp} old)
    else()
      set(old "")
    endif()
    if(NOT old STREQUAL text)
      file(WRITE ${cpp} ${text})
    endif()
    list(APPEND sources ${cpp})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${target}_headers OBJECT EXCLUDE_FROM_ALL ${sources})
  target_compile_options(${target}_headers PRIVATE ${KELVOX_WARNINGS})
  target_link_libraries(${target}_headers PRIVATE ${H_LINK})
  if(NOT TARGET header_check)
    add_custom_target(header_check)
  endif()
  add_dependencies(header_check ${target}_headers)
endfunction()

# The headers a module's folders hold, for kelvox_header_check.
function(kelvox_module_headers target out)
  get_property(api GLOBAL PROPERTY KELVOX_${target}_API)
  get_property(private GLOBAL PROPERTY KELVOX_${target}_PRIVATE)
  set(headers)
  foreach(path ${api} ${private})
    if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/${path})
      file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${path}/*.h)
      list(APPEND headers ${found})
    else()
      list(APPEND headers ${PROJECT_SOURCE_DIR}/${path})
    endif()
  endforeach()
  set(${out} ${headers} PARENT_SCOPE)
endfunction()

function(kelvox_write_layers)
  get_property(modules GLOBAL PROPERTY KELVOX_MODULES)
  set(text "# Written by CMake from the kelvox_module calls; read by check_layers.cmake.\n")
  string(APPEND text "set(KELVOX_MODULES \"${modules}\")\n")
  foreach(m ${modules})
    foreach(kind API LAYER_API PRIVATE DEPS LAYER_DEPS)
      get_property(v GLOBAL PROPERTY KELVOX_${m}_${kind})
      string(APPEND text "set(KELVOX_${m}_${kind} \"${v}\")\n")
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/kelvox_layers.cmake "${text}")
endfunction()

# Tests, benchmarks and fuzz targets name each other's helpers from the top
# ("tests/engine/loader_env.h", "bench/bench_frame.h"): this folder shows
# them those two folders and nothing else of the tree.
function(kelvox_use_test_helpers target)
  set(stage ${KELVOX_STAGE_DIR}/test_helpers)
  if(NOT EXISTS ${stage}/tests)
    kelvox_stage_paths(${stage} tests bench)
  endif()
  target_include_directories(${target} PRIVATE ${stage})
endfunction()
