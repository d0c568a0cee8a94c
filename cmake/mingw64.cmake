# Cross-build for 64-bit Windows with mingw-w64 (posix thread flavour).
#   cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw64.cmake
# Everything is linked statically, so the DLL and the test programs import only system DLLs
# (KERNEL32.dll and msvcrt.dll). Test programs run through Wine (CMAKE_CROSSCOMPILING_EMULATOR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OMFX_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OMFX_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OMFX_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OMFX_MINGW_PREFIX}-windres)
set(CMAKE_AR ${OMFX_MINGW_PREFIX}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${OMFX_MINGW_PREFIX}-gcc-ranlib-posix CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${OMFX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Header-only packages (nlohmann_json, CLI11) of the build machine serve the tools layers.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# -static: libstdc++, libgcc and winpthread are linked in; without it the DLL would need
# libstdc++-6.dll, libgcc_s_seh-1.dll and libwinpthread-1.dll next to it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Programs built for tests run under Wine. wine64 is the loader on a wine64-only install.
find_program(OMFX_WINE64 NAMES wine64 PATHS /usr/lib/wine /usr/bin NO_DEFAULT_PATH)
if(OMFX_WINE64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${OMFX_WINE64})
endif()
