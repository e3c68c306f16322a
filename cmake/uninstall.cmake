# Removes what the last `cmake --install` of a build folder put in place, as
# listed in its install_manifest.txt, under the DESTDIR of the environment
# (the manifest leaves it out, so uninstall takes the DESTDIR that install
# took), the module's own folder when that is left empty, and then every
# folder that install created (listed in FOLDERS, noted by
# record-folders.cmake), deepest first, when it is empty. Run with
# -DMANIFEST=FILE -DFOLDERS=FILE -P.
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "nothing to uninstall: ${MANIFEST} does not exist (install from this build folder first)")
endif()
file(STRINGS "${MANIFEST}" installed)
foreach(listed IN LISTS installed)
  set(file "$ENV{DESTDIR}${listed}")
  if(IS_SYMLINK "${file}" OR EXISTS "${file}")
    message(STATUS "Removing ${file}")
    file(REMOVE "${file}")
  else()
    message(STATUS "Already gone: ${file}")
  endif()
  get_filename_component(name "${file}" NAME)
  if(name STREQUAL "libvigil.so")
    get_filename_component(folder "${file}" DIRECTORY)
    file(GLOB left "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      message(STATUS "Removing ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endif()
endforeach()

if(EXISTS "${FOLDERS}")
  file(STRINGS "${FOLDERS}" created)
  # Deepest first: a longer path cannot be the parent of a shorter one.
  list(SORT created ORDER DESCENDING)
  foreach(listed IN LISTS created)
    set(folder "$ENV{DESTDIR}${listed}")
    file(GLOB left "${folder}/*")
    if(IS_DIRECTORY "${folder}" AND NOT left)
      message(STATUS "Removing ${folder}")
      file(REMOVE_RECURSE "${folder}")
    endif()
  endforeach()
  file(REMOVE "${FOLDERS}")
endif()
