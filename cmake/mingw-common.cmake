# Shared by the two Windows cross toolchains; each sets VIGIL_MINGW_TRIPLE
# (the compiler's target triple) before including this file.
set(CMAKE_SYSTEM_NAME Windows)

# The posix-thread flavour of Debian's MinGW-w64 compilers: it has
# std::thread and std::mutex, and its winpthread links in statically.
set(CMAKE_C_COMPILER ${VIGIL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VIGIL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VIGIL_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VIGIL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows programs and the module need no DLL beyond the system's: the C++
# runtime, libgcc and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")

# Release builds as the native one optimises (-O2), without debug info.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags for release builds")
