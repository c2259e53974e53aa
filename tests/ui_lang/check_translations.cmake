# Fails when a caption of the code has no finished English in the phrase book.
set(copy ${WORK_DIR}/rindel_en.check.ts)
configure_file(${TS_FILE} ${copy} COPYONLY)
execute_process(COMMAND ${LUPDATE} -silent -locations none -no-obsolete ${SOURCE_DIR} -ts ${copy}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result}):\n${out}${err}")
endif()
file(READ ${copy} book)
string(REGEX MATCHALL "<source>[^<]*</source>[ \n\r\t]*<translation type=\"unfinished\"" open "${book}")
list(LENGTH open count)
if(count GREATER 0)
  string(REGEX REPLACE "[ \n\r\t]*<translation type=\"unfinished\"" "" open "${open}")
  string(REPLACE ";" "\n  " open "${open}")
  message(FATAL_ERROR "${count} caption(s) without English in ${TS_FILE}:\n  ${open}\n"
                      "Run `cmake --build build --target rindel_ui_lupdate` and translate them.")
endif()
message(STATUS "Every caption has its English")
