# Cross build for 64-bit Windows with Debian's g++-mingw-w64-x86-64; the
# programs it builds run here under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VIGIL_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
# Test programs run under wine64 in a wine prefix inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/windows/wine-run ${CMAKE_BINARY_DIR}/wine-prefix)
