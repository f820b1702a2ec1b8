# CMake toolchain file for 64-bit Windows programs made with Debian's
# mingw-w64 cross compiler (the posix thread model, which C++'s threads need).
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLACARD_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLACARD_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLACARD_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PLACARD_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${PLACARD_MINGW_TRIPLE}-ar CACHE FILEPATH "archiver")
set(CMAKE_RANLIB ${PLACARD_MINGW_TRIPLE}-ranlib CACHE FILEPATH "ranlib")
set(CMAKE_STRIP ${PLACARD_MINGW_TRIPLE}-strip CACHE FILEPATH "strip")

# Libraries and headers for Windows come only from the mingw tree (Debian's
# *-mingw-w64-dev packages), never from the machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${PLACARD_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
