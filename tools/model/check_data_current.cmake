# cmake -DMAKE_MODELS=... -DDATA_DIR=... -DWORK_DIR=... -P check_data_current.cmake
# Regenerates the models and fails when any committed file under DATA_DIR differs, or when
# DATA_DIR holds a model file the generator no longer writes (a renamed animation, a
# character's files left over from before they moved into its folder): the generator was
# changed without running it again.
file(REMOVE_RECURSE "${WORK_DIR}")
execute_process(COMMAND "${MAKE_MODELS}" "${WORK_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make_models failed (${rc})")
endif()
file(GLOB_RECURSE generated RELATIVE "${WORK_DIR}" "${WORK_DIR}/*")
foreach(f IN LISTS generated)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK_DIR}/${f}" "${DATA_DIR}/${f}"
                  RESULT_VARIABLE differs)
  if(NOT differs EQUAL 0)
    message(FATAL_ERROR "${DATA_DIR}/${f} is not what make_models writes: run make_models ${DATA_DIR}")
  endif()
endforeach()
file(GLOB_RECURSE committed RELATIVE "${DATA_DIR}" "${DATA_DIR}/*.cfg" "${DATA_DIR}/*.csf"
     "${DATA_DIR}/*.cmf" "${DATA_DIR}/*.crf" "${DATA_DIR}/*.caf" "${DATA_DIR}/*.xsf"
     "${DATA_DIR}/*.xmf" "${DATA_DIR}/*.xrf" "${DATA_DIR}/*.xaf" "${DATA_DIR}/*.png")
# The particle systems' textures in particles/ are make_particles' own.
list(FILTER committed EXCLUDE REGEX "^particles/")
foreach(f IN LISTS committed)
  if(NOT EXISTS "${WORK_DIR}/${f}")
    message(FATAL_ERROR "${DATA_DIR}/${f} is not written by make_models any more: remove it")
  endif()
endforeach()
message(STATUS "${DATA_DIR}: all generated model files are current")
