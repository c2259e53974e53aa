# The English translation: the Japanese captions of the code are the source
# texts, translations/rindel_en.ts holds their English. lrelease compiles it
# at build time, and both files are built into the program (the .qm for
# translating, the .ts for captioning open screens anew when the language is
# switched). `cmake --build build --target rindel_ui_lupdate` brings the .ts
# up to date with the code; new entries then await their English.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)
set(RINDEL_TS_FILE ${PROJECT_SOURCE_DIR}/translations/rindel_en.ts)
qt_add_lupdate(rindel_ui TS_FILES ${RINDEL_TS_FILE} SOURCES ${RINDEL_UI_SOURCES} NO_GLOBAL_TARGET
               OPTIONS -locations none -no-obsolete)
qt_add_lrelease(rindel_ui TS_FILES ${RINDEL_TS_FILE} QM_FILES_OUTPUT_VARIABLE RINDEL_QM_FILES NO_GLOBAL_TARGET)
set(RINDEL_TRANSLATIONS_QRC ${CMAKE_CURRENT_BINARY_DIR}/rindel_translations.qrc)
file(WRITE ${RINDEL_TRANSLATIONS_QRC}.in
     "<RCC><qresource prefix=\"/i18n\">\n"
     "<file alias=\"rindel_en.qm\">${RINDEL_QM_FILES}</file>\n"
     "<file alias=\"rindel_en.ts\">${RINDEL_TS_FILE}</file>\n"
     "</qresource></RCC>\n")
configure_file(${RINDEL_TRANSLATIONS_QRC}.in ${RINDEL_TRANSLATIONS_QRC} COPYONLY)
qt_add_resources(RINDEL_TRANSLATION_SOURCES ${RINDEL_TRANSLATIONS_QRC})
target_sources(rindel_ui PRIVATE ${RINDEL_TRANSLATION_SOURCES})
set(RINDEL_TS_FILE ${RINDEL_TS_FILE} PARENT_SCOPE)
