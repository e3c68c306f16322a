# Cross build for 32-bit Windows with Debian's g++-mingw-w64-i686; the
# programs it builds run here under 32-bit wine (wine32:i386).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(VIGIL_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Test programs run in a 32-bit wine prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run --win32 ${CMAKE_BINARY_DIR}/wine-prefix)
