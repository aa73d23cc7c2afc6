# Fails when the committed particle files in data/model differ from what
# make_particles writes now. Run by CTest with MAKE_PARTICLES, DATA_DIR, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${MAKE_PARTICLES} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_particles failed")
endif()
file(GLOB_RECURSE made RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${DATA_DIR}/${f}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "data/model/${f} is not what make_particles writes now; run make_particles")
  endif()
endforeach()
