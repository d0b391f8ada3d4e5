# TurboJPEG (libjpeg-turbo's API) as the target camera_turbojpeg: Debian's
# libturbojpeg0-dev through pkg-config on Linux; in the Windows cross-build the
# static library scripts/lib/windowsjpeg.sh builds from Debian's source, its
# prefix given as CAMERA_WINDOWS_TURBOJPEG (the cross-build never looks in the
# host's own folders).
if(TARGET camera_turbojpeg)
  return()
endif()
if(MINGW AND CMAKE_CROSSCOMPILING)
  set(CAMERA_WINDOWS_TURBOJPEG "" CACHE PATH "TurboJPEG for Windows (scripts/lib/windowsjpeg.sh)")
  find_library(CAMERA_WINDOWS_TURBOJPEG_LIBRARY libturbojpeg.a PATHS ${CAMERA_WINDOWS_TURBOJPEG}/lib
               NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  add_library(camera_turbojpeg STATIC IMPORTED GLOBAL)
  set_target_properties(camera_turbojpeg PROPERTIES IMPORTED_LOCATION ${CAMERA_WINDOWS_TURBOJPEG_LIBRARY}
                        INTERFACE_INCLUDE_DIRECTORIES ${CAMERA_WINDOWS_TURBOJPEG}/include)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET GLOBAL libturbojpeg)
  add_library(camera_turbojpeg INTERFACE IMPORTED GLOBAL)
  target_link_libraries(camera_turbojpeg INTERFACE PkgConfig::TURBOJPEG)
endif()
