# cmake -DMAKE_MODELS=... -DDATA_DIR=... -DWORK_DIR=... -P check_data_current.cmake
# Regenerates the models and fails when any committed file under DATA_DIR differs: the
# generator was changed without running it again.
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
message(STATUS "${DATA_DIR}: all generated model files are current")
