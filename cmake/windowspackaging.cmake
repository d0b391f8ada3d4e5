# The folder a Windows user runs, laid out by `cmake --install` of the
# Windows build, and its zip and NSIS installer made by CPack
# (scripts/package --windows):
#   camera-tool.exe, camera-cli.exe, qt.conf
#   the Qt DLLs the programs use, the compiler's runtime DLLs
#   platforms/qwindows.dll, styles/qwindowsvistastyle.dll, imageformats/qjpeg.dll
#     (without the JPEG plugin every picture shows blank)
#   translations/qtbase_zh_CN.qm (Qt's own texts in Chinese), camera-tool_en.qm
#     (the tool's English)
# The installer puts it under Program Files, with a Start-menu entry that
# starts the tool in the user's Pictures\camera-tool folder: pictures are
# written into the working folder, and the user cannot write under Program
# Files.

# The icon, drawn once in packaging/camera-tool.svg, as Windows wants it.
find_program(CAMERA_RSVG_CONVERT rsvg-convert REQUIRED NO_CMAKE_FIND_ROOT_PATH)
find_program(CAMERA_ICOTOOL icotool REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(camera_icon ${PROJECT_BINARY_DIR}/generated/camera-tool.ico)
set(camera_icon_pngs)
foreach(size 16 32 48 256)
  set(png ${PROJECT_BINARY_DIR}/generated/camera-tool-${size}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CAMERA_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${PROJECT_SOURCE_DIR}/packaging/camera-tool.svg
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/camera-tool.svg VERBATIM)
  list(APPEND camera_icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${camera_icon}
  COMMAND ${CAMERA_ICOTOOL} -c -o ${camera_icon} ${camera_icon_pngs}
  DEPENDS ${camera_icon_pngs} VERBATIM)
file(WRITE ${PROJECT_BINARY_DIR}/generated/camera-tool.rc "1 ICON \"${camera_icon}\"\n")
target_sources(camera-tool PRIVATE ${PROJECT_BINARY_DIR}/generated/camera-tool.rc)
set_source_files_properties(${PROJECT_BINARY_DIR}/generated/camera-tool.rc PROPERTIES OBJECT_DEPENDS ${camera_icon})
add_custom_target(camera-tool-icon DEPENDS ${camera_icon})
add_dependencies(camera-tool camera-tool-icon)

install(TARGETS camera-tool camera-cli RUNTIME DESTINATION .)

# Where Qt looks for its plugins and translations: beside the programs.
file(WRITE ${PROJECT_BINARY_DIR}/generated/qt.conf "[Paths]\nPrefix = .\nPlugins = .\nTranslations = translations\n")
install(FILES ${PROJECT_BINARY_DIR}/generated/qt.conf DESTINATION .)

install(FILES $<TARGET_FILE:Qt6::Core> $<TARGET_FILE:Qt6::Gui> $<TARGET_FILE:Qt6::Widgets>
              $<TARGET_FILE:Qt6::Network> DESTINATION .)
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
install(FILES $<TARGET_FILE:Qt6::QJpegPlugin> DESTINATION imageformats)

# The one C++ runtime every program and Qt DLL links; Debian's DLLs keep
# their debugging sections, stripped from the copies that ship.
foreach(dll libgcc_s_seh-1.dll libstdc++-6.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "the compiler's runtime ${dll} was not found")
  endif()
  set(stripped ${PROJECT_BINARY_DIR}/generated/runtime/${dll})
  add_custom_command(OUTPUT ${stripped}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/runtime
    COMMAND ${CMAKE_STRIP} --strip-unneeded -o ${stripped} ${path}
    DEPENDS ${path} VERBATIM)
  list(APPEND camera_runtime_dlls ${stripped})
endforeach()
add_custom_target(camera-runtime-dlls ALL DEPENDS ${camera_runtime_dlls})
install(FILES ${camera_runtime_dlls} DESTINATION .)

# Debian's Qt translations serve as they are.
find_file(CAMERA_QT_ZH_CN qtbase_zh_CN.qm PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
          REQUIRED)
install(FILES ${CAMERA_QT_ZH_CN} DESTINATION translations)
# The tool's own, beside Qt's (app/uilanguage.cc looks there).
install(FILES ${CAMERA_QM_FILES} DESTINATION translations)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME camera-tool)
set(CPACK_PACKAGE_VENDOR Vontrel)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Test, configure and service the Vontrel shelf camera over a serial line")
set(CPACK_PACKAGE_FILE_NAME camera-tool-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Vontrel camera-tool")
set(CPACK_STRIP_FILES ON)
set(CPACK_MODULE_PATH ${PROJECT_SOURCE_DIR}/packaging)
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "摄像头测试工具")
set(CPACK_NSIS_DISPLAY_NAME "摄像头测试工具 ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON ${camera_icon})
set(CPACK_NSIS_MUI_UNIICON ${camera_icon})
set(CPACK_NSIS_INSTALLED_ICON_NAME camera-tool.exe)
# The Start-menu entry (for all users or the installing one, as the installer
# runs), starting in the installing user's Pictures\camera-tool, made here:
# CreateShortCut takes the output folder as the working folder. (CPack reads
# these texts once more: each backslash is written twice, and NSIS's single
# quotes stand for its double ones.)
set(CPACK_NSIS_CREATE_ICONS_EXTRA [=[
  Push $0
  Push $1
  StrCpy $0 '$SMPROGRAMS'
  SetShellVarContext current
  StrCpy $1 '$PICTURES\\camera-tool'
  StrCmp $0 '$SMPROGRAMS' +2
    SetShellVarContext all
  CreateDirectory '$1'
  SetOutPath '$1'
  CreateShortCut '$SMPROGRAMS\\$STARTMENU_FOLDER\\摄像头测试工具.lnk' '$INSTDIR\\camera-tool.exe' '' '$INSTDIR\\camera-tool.exe' 0
  SetOutPath '$INSTDIR'
  Pop $1
  Pop $0
]=])
set(CPACK_NSIS_DELETE_ICONS_EXTRA [=[
  Delete '$SMPROGRAMS\\$MUI_TEMP\\摄像头测试工具.lnk'
]=])
include(CPack)
