# Installation: the front end, its module and the manual page, for
# `make install` (PREFIX, DESTDIR) and the Debian package (`make deb`).
#
#   VIGIL_INSTALL_BINDIR     where the front end goes, under the prefix (bin; games for the package)
#   VIGIL_INSTALL_MODULEDIR  where the module goes, under the prefix (lib/vigil)
#
# The front end finds its module from where it runs: the module folder as
# seen from the program folder is compiled in, so an installation that is
# moved, or staged under DESTDIR, still finds it; the absolute folder is the
# last place it looks.
if(WIN32)
  return()
endif()

include(GNUInstallDirs)
set(VIGIL_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING "Folder of the installed front end, under the prefix")
set(VIGIL_INSTALL_MODULEDIR "lib/vigil" CACHE STRING "Folder of the installed engine module, under the prefix")

set(vigil_bin_abs "${CMAKE_INSTALL_PREFIX}/${VIGIL_INSTALL_BINDIR}")
set(vigil_module_abs "${CMAKE_INSTALL_PREFIX}/${VIGIL_INSTALL_MODULEDIR}")
file(RELATIVE_PATH vigil_module_rel "${vigil_bin_abs}" "${vigil_module_abs}")
if(vigil_module_rel STREQUAL "")
  set(vigil_module_rel ".")
endif()
# Public, so that the tests can lay out an installation as the front end
# expects it.
target_compile_definitions(vigil_uci PUBLIC
  VIGIL_MODULE_RELATIVE_DIR="${vigil_module_rel}"
  VIGIL_MODULE_INSTALL_DIR="${vigil_module_abs}")

# The manual page carries the version and the folders of this configuration.
set(VIGIL_MODULE_FILE "${vigil_module_abs}/libvigil.so")
set(VIGIL_MANUAL_DATE "${VIGIL_VERSION_DATE}")
configure_file(${CMAKE_SOURCE_DIR}/packaging/vigil.6.in ${CMAKE_BINARY_DIR}/vigil.6 @ONLY)

# The folders this installation creates, noted for make uninstall.
install(CODE "set(VIGIL_INSTALL_FOLDERS \"${VIGIL_INSTALL_BINDIR};${VIGIL_INSTALL_MODULEDIR};${CMAKE_INSTALL_MANDIR}/man6\")
set(VIGIL_FOLDER_LIST \"${CMAKE_BINARY_DIR}/install_folders.txt\")
include(\"${CMAKE_SOURCE_DIR}/cmake/record-folders.cmake\")")
install(TARGETS vigil_frontend RUNTIME DESTINATION ${VIGIL_INSTALL_BINDIR})
install(TARGETS vigil LIBRARY DESTINATION ${VIGIL_INSTALL_MODULEDIR})
install(FILES ${CMAKE_BINARY_DIR}/vigil.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# make uninstall: removes every file of the last installation from this
# build folder (install_manifest.txt) under the DESTDIR of the environment,
# then the module folder and every folder that install created
# (install_folders.txt) when they are left empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
    -DFOLDERS=${CMAKE_BINARY_DIR}/install_folders.txt
    -P ${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing the installed files")

# make deb: the Debian package, vigil_VERSION_ARCH.deb in this build folder,
# from a configuration with the prefix /usr and the front end in games.
add_custom_target(deb
  COMMAND ${CMAKE_COMMAND} -E env VERSION=${PROJECT_VERSION} BUILD=${CMAKE_BINARY_DIR}
    SOURCE=${CMAKE_SOURCE_DIR} PREFIX=${CMAKE_INSTALL_PREFIX}
    ${CMAKE_SOURCE_DIR}/packaging/make-deb.sh
  COMMENT "Building the Debian package"
  VERBATIM)
add_dependencies(deb vigil_frontend vigil)
