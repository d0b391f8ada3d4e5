# Header-only libraries in the Windows cross-build. The cross-build must never
# see the system's own include folder (its C library headers clash with
# mingw's, whether as -I or -isystem), and the toolchain file's find-root
# modes hide the packages from find_package: each library is reached through
# a link in one folder of the build tree, CAMERA_CROSS_INCLUDE, that holds
# nothing else.
set(CAMERA_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/crossinclude)

# Links CAMERA_CROSS_INCLUDE/<name> to the host's folder <name> that holds header.
function(camera_cross_include_link name header)
  find_path(CAMERA_CROSS_${name}_HOST_DIR ${header} PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
            REQUIRED)
  file(MAKE_DIRECTORY ${CAMERA_CROSS_INCLUDE})
  file(CREATE_LINK ${CAMERA_CROSS_${name}_HOST_DIR}/${name} ${CAMERA_CROSS_INCLUDE}/${name} SYMBOLIC)
endfunction()
