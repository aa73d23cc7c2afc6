# Checks every quoted #include of the tree against the layers (run by ctest
# as layer_includes):
#
#   cmake -DSOURCE_DIR=<top> -DLAYERS=<build>/kelvox_layers.cmake -P check_layers.cmake
#
# A file of a module may include its own headers and the public (api/)
# headers of the modules it stands on, directly or through others; nothing
# of a module above it or beside it, and no other module's private header.
# Every header under engine/, entity/ and src/ must belong to a module.
# Tests, benchmarks, fuzz targets and tools are white-box: they may include
# private headers, but the tests of a layer nothing of the layers above it.
# A module's LAYER_API headers are for modules of its own layer that stand
# on it and name it in LAYER_DEPS.
# Lists every offending line, then fails.

cmake_minimum_required(VERSION 3.22)
if(NOT SOURCE_DIR OR NOT LAYERS)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=... -DLAYERS=... -P check_layers.cmake")
endif()
include(${LAYERS})

# The module that owns `path` (relative to the top) and how it shows it:
# API, LAYER_API or PRIVATE; "" when no module owns it.
function(owner_of path out_module out_kind)
  set(${out_module} "" PARENT_SCOPE)
  set(${out_kind} "" PARENT_SCOPE)
  foreach(m ${KELVOX_MODULES})
    foreach(kind API LAYER_API PRIVATE)
      foreach(p ${KELVOX_${m}_${kind}})
        if(path STREQUAL p OR path MATCHES "^${p}/")
          set(${out_module} ${m} PARENT_SCOPE)
          set(${out_kind} ${kind} PARENT_SCOPE)
          return()
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()

# What each module stands on, directly or not.
foreach(m ${KELVOX_MODULES})
  set(below ${KELVOX_${m}_DEPS})
  set(todo ${below})
  while(todo)
    list(POP_FRONT todo d)
    foreach(dd ${KELVOX_${d}_DEPS})
      if(NOT dd IN_LIST below)
        list(APPEND below ${dd})
        list(APPEND todo ${dd})
      endif()
    endforeach()
  endwhile()
  set(BELOW_${m} ${below})
endforeach()

set(engine_modules)
set(entity_modules)
foreach(m ${KELVOX_MODULES})
  if(m MATCHES "^kelvox_engine")
    list(APPEND engine_modules ${m})
  elseif(m MATCHES "^kelvox_entity")
    list(APPEND entity_modules ${m})
  endif()
endforeach()

# White-box folders and the modules whose headers they may include.
set(WHITE_BOX tests/engine tests/entity tests/game tests/e2e tests/support bench fuzz tools)
set(ALLOWED_tests/engine ${engine_modules})
set(ALLOWED_tests/entity ${engine_modules} ${entity_modules})
foreach(folder tests/game tests/e2e tests/support bench fuzz tools)
  set(ALLOWED_${folder} ${KELVOX_MODULES})
endforeach()

set(errors "")
file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/engine/*.h ${SOURCE_DIR}/engine/*.cpp
     ${SOURCE_DIR}/entity/*.h ${SOURCE_DIR}/entity/*.cpp
     ${SOURCE_DIR}/src/*.h ${SOURCE_DIR}/src/*.cpp
     ${SOURCE_DIR}/tests/*.h ${SOURCE_DIR}/tests/*.cpp
     ${SOURCE_DIR}/bench/*.h ${SOURCE_DIR}/bench/*.cpp
     ${SOURCE_DIR}/fuzz/*.h ${SOURCE_DIR}/fuzz/*.cpp
     ${SOURCE_DIR}/tools/*.h ${SOURCE_DIR}/tools/*.cpp)

foreach(file ${files})
  owner_of(${file} module kind)
  set(folder "")
  foreach(w ${WHITE_BOX})
    if(file MATCHES "^${w}/")
      set(folder ${w})
    endif()
  endforeach()
  if(NOT module AND NOT folder)
    string(APPEND errors "${file}: belongs to no module (add it to one in its CMakeLists.txt)\n")
    continue()
  endif()

  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${line}")
    if(NOT inc MATCHES "^(engine|entity|src)/")
      continue()
    endif()
    if(NOT EXISTS ${SOURCE_DIR}/${inc})
      continue()  # a test helper beside the tests (tests/engine/...), or a generated file
    endif()
    owner_of(${inc} target target_kind)
    if(NOT target)
      string(APPEND errors "${file}: includes ${inc}, which belongs to no module\n")
    elseif(folder)
      if(NOT target IN_LIST ALLOWED_${folder})
        string(APPEND errors "${file}: includes ${inc} of ${target}, above the layer it tests\n")
      endif()
    elseif(target STREQUAL module)
      # its own header
    elseif(NOT target IN_LIST BELOW_${module})
      string(APPEND errors "${file}: includes ${inc} of ${target}, which ${module} does not stand on\n")
    elseif(target_kind STREQUAL "LAYER_API")
      if(NOT target IN_LIST KELVOX_${module}_LAYER_DEPS)
        string(APPEND errors "${file}: includes ${inc}, which ${target} shows only to the modules of its layer that name it in LAYER_DEPS\n")
      endif()
    elseif(NOT target_kind STREQUAL "API")
      string(APPEND errors "${file}: includes ${inc}, a private header of ${target}\n")
    endif()
  endforeach()
endforeach()

if(errors)
  message(FATAL_ERROR "Includes that break the layers:\n${errors}")
endif()
list(LENGTH files count)
message(STATUS "layer_includes: ${count} files keep to the layers")
