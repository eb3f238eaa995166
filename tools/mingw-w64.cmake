# Cross-building for 64-bit Windows with Debian's mingw-w64 (its posix-threads
# compilers, which std::thread needs). SDL2 and libpng come from the folder that
# scripts/build-windows builds them into; nothing of the build machine's own is found.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

if(DEFINED ENV{GLIMTOK_WINDOWS_DEPS})
  set(GLIMTOK_WINDOWS_DEPS $ENV{GLIMTOK_WINDOWS_DEPS})
else()
  get_filename_component(GLIMTOK_WINDOWS_DEPS ${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps/prefix
                         ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${GLIMTOK_WINDOWS_DEPS} /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib goes into the programs: Debian's mingw zlib has its import library beside the
# static one, but no DLL to ship.
set(ZLIB_LIBRARY /usr/x86_64-w64-mingw32/lib/libz.a CACHE FILEPATH "")
set(ZLIB_INCLUDE_DIR /usr/x86_64-w64-mingw32/include CACHE PATH "")
# The cross-built tests run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
