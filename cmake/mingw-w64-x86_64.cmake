# Cross-build for 64-bit Windows with Debian's mingw-w64, posix thread model
# (the win32 model has no std::mutex or std::thread). Everything links the
# compiler's shared runtime (libgcc_s_seh-1, libstdc++-6, libwinpthread-1), as
# Qt's DLLs do, so one C++ runtime serves the whole program; the DLLs are
# shipped beside the executables and found through WINEPATH under Wine.
# The build is configured through the wrapper of Qt for Windows
# (scripts/lib/windowsqt.sh builds it), which chain-loads this file:
#   <qt>/bin/qt-cmake -S . -B build/windows -G Ninja \
#     -DQT_CHAINLOAD_TOOLCHAIN_FILE=$PWD/cmake/mingw-w64-x86_64.cmake
# Qt's own build uses this file as its toolchain.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
