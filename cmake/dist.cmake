# make dist: the files a Windows player downloads, in one zip per
# architecture: vigil-VERSION-win32.zip or vigil-VERSION-win64.zip, in
# VIGIL_DIST_DIR (this build folder unless set). packaging/make-dist.sh packs
# them so that two builds of one tree give the same bytes.
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(VIGIL_DIST_ARCH win32)
else()
  set(VIGIL_DIST_ARCH win64)
endif()
set(VIGIL_DIST_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Folder of the Windows download zip")
find_program(VIGIL_STRIP ${VIGIL_MINGW_TRIPLE}-strip REQUIRED)

add_custom_target(dist
  COMMAND ${CMAKE_COMMAND} -E env VERSION=${PROJECT_VERSION} ARCH=${VIGIL_DIST_ARCH}
    SOURCE=${CMAKE_SOURCE_DIR} STRIP=${VIGIL_STRIP} OUT=${VIGIL_DIST_DIR}
    ${CMAKE_SOURCE_DIR}/packaging/make-dist.sh $<TARGET_FILE:vigil_frontend> $<TARGET_FILE:vigil>
  COMMENT "Packing vigil-${PROJECT_VERSION}-${VIGIL_DIST_ARCH}.zip"
  VERBATIM)
add_dependencies(dist vigil_frontend vigil)
