# Installs the build into a fresh prefix and checks what a distribution
# would package: the program starts from the prefix's BINDIR with the
# prefix's DATADIR, and the desktop file, AppStream data, icons and manual
# page are in their places and valid. Run by CTest with BUILD_DIR, PREFIX,
# APP_ID, VERSION, BINDIR and DATADIR.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed")
endif()

set(expected
    ${BINDIR}/kelvox
    ${DATADIR}/level/startmenu
    ${DATADIR}/level/world
    ${DATADIR}/model/kelvox.cfg
    share/applications/${APP_ID}.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/man/man6/kelvox.6)
foreach(size 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/kelvox.png)
endforeach()
foreach(f ${expected})
  if(NOT EXISTS ${PREFIX}/${f})
    message(FATAL_ERROR "the install has no ${f}")
  endif()
endforeach()

# Only the DATADIR can hold the data: the XDG folders point nowhere and
# the program runs from another directory than the build tree.
set(nowhere ${PREFIX}/nowhere)
set(run ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${nowhere} XDG_DATA_DIRS=${nowhere} HOME=${nowhere}
    ${PREFIX}/${BINDIR}/kelvox)

execute_process(COMMAND ${run} --version OUTPUT_VARIABLE out RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT out STREQUAL "kelvox ${VERSION}\n")
  message(FATAL_ERROR "--version gave status ${status} and '${out}'")
endif()

execute_process(COMMAND ${run} --video=null --fixed-step=16 --frames=30
                WORKING_DIRECTORY ${PREFIX}
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR out MATCHES "ERROR|WARNING")
  message(FATAL_ERROR "the installed game ended with ${status}:\n${out}\n${err}")
endif()

# Every option --help lists is in the manual page.
execute_process(COMMAND ${run} --help OUTPUT_VARIABLE help)
file(READ ${PREFIX}/share/man/man6/kelvox.6 man)
string(REGEX MATCHALL "\n  --[a-z-]+" options "${help}")
if(NOT options)
  message(FATAL_ERROR "--help lists no options:\n${help}")
endif()
foreach(option ${options})
  string(STRIP "${option}" option)
  string(REPLACE "-" "\\-" roff "${option}")
  string(FIND "${man}" "\\fB${roff}\\fR" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the manual page does not describe ${option}")
  endif()
endforeach()

# The validators where the machine has them.
find_program(DESKTOP_VALIDATE desktop-file-validate)
if(DESKTOP_VALIDATE)
  execute_process(COMMAND ${DESKTOP_VALIDATE} ${PREFIX}/share/applications/${APP_ID}.desktop
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR out)
    message(FATAL_ERROR "desktop file: ${out}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net
                          ${PREFIX}/share/metainfo/${APP_ID}.metainfo.xml
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "AppStream data: ${out}")
  endif()
endif()
find_program(GROFF groff)
if(GROFF)
  execute_process(COMMAND ${GROFF} -man -ww -z ${PREFIX}/share/man/man6/kelvox.6
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT status EQUAL 0 OR out)
    message(FATAL_ERROR "manual page: ${out}")
  endif()
endif()
