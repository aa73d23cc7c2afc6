# Fails when the committed effects in data/sfx differ from what make_sfx
# writes now, or when one is missing. Run by CTest with MAKE_SFX, DATA_DIR, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${MAKE_SFX} ${WORK_DIR} RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_sfx failed")
endif()
file(GLOB made RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${DATA_DIR}/${f}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "data/sfx/${f} is not what make_sfx writes now; run make_sfx")
  endif()
endforeach()
