# The tool's own translations, one per language beside the Chinese of the
# sources: translations/camera-tool_<language>.ts, made and kept up to date
# by Qt's lupdate (`cmake --build build/plain --target camera-tool-lupdate`)
# and translated in it; built to .qm by lrelease into translations/ of the
# build tree, where the tool and the tests find them. The host's tools serve
# the cross-build too.
set(CAMERA_LANGUAGES en)
find_program(CAMERA_LUPDATE lupdate HINTS /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(CAMERA_LRELEASE lrelease HINTS /usr/lib/qt6/bin NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(CAMERA_BUILD_TRANSLATIONS ${PROJECT_BINARY_DIR}/translations)
set(CAMERA_TS_FILES)
set(CAMERA_QM_FILES)
foreach(language IN LISTS CAMERA_LANGUAGES)
  set(ts ${PROJECT_SOURCE_DIR}/translations/camera-tool_${language}.ts)
  set(qm ${CAMERA_BUILD_TRANSLATIONS}/camera-tool_${language}.qm)
  add_custom_command(OUTPUT ${qm}
    COMMAND ${CAMERA_LRELEASE} -silent ${ts} -qm ${qm}
    DEPENDS ${ts} VERBATIM)
  list(APPEND CAMERA_TS_FILES ${ts})
  list(APPEND CAMERA_QM_FILES ${qm})
endforeach()
add_custom_target(camera-tool-translations ALL DEPENDS ${CAMERA_QM_FILES})
# Every folder with window texts; no line numbers, so that the file changes
# only where a text does.
add_custom_target(camera-tool-lupdate
  COMMAND ${CAMERA_LUPDATE} -silent -I . -locations none -no-obsolete -source-language zh_CN
          app dialogs pictures monitor windowlayer production -ts ${CAMERA_TS_FILES}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
