# Fails when the committed icons in data/icons differ from what make_icon
# draws now. Run by CTest with MAKE_ICON, DATA_DIR, WORK_DIR.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${MAKE_ICON} ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "make_icon failed")
endif()
file(GLOB made RELATIVE ${WORK_DIR} ${WORK_DIR}/*)
if(NOT made)
  message(FATAL_ERROR "make_icon wrote nothing")
endif()
foreach(f ${made})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/${f} ${DATA_DIR}/${f}
                  RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "data/icons/${f} is not what make_icon draws now; run make_icon data/icons")
  endif()
endforeach()
