# Fails when the committed maps in data/level differ from what make_levels
# writes now. Run by CTest with MAKE_LEVELS, DATA_DIR, FRAGMENT_DIR, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${MAKE_LEVELS} ${WORK_DIR} ${FRAGMENT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_levels failed")
endif()
file(GLOB_RECURSE made RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${DATA_DIR}/${f}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "data/level/${f} is not what make_levels writes now; run make_levels")
  endif()
endforeach()
