# Run by make install before it puts anything in place: notes each folder
# of the installation that does not exist yet (under the DESTDIR of the
# environment), so that make uninstall can remove the folders that install
# created once they are empty again. Folders already noted by an earlier
# install stay noted. Set VIGIL_INSTALL_FOLDERS (under the prefix) and
# VIGIL_FOLDER_LIST (the record) before including it.
set(noted "")
if(EXISTS "${VIGIL_FOLDER_LIST}")
  file(STRINGS "${VIGIL_FOLDER_LIST}" noted)
endif()
foreach(folder IN LISTS VIGIL_INSTALL_FOLDERS)
  set(path "${CMAKE_INSTALL_PREFIX}/${folder}")
  while(NOT EXISTS "$ENV{DESTDIR}${path}" AND NOT path STREQUAL "/" AND NOT path STREQUAL "")
    list(APPEND noted "${path}")
    get_filename_component(path "${path}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES noted)
list(JOIN noted "\n" text)
file(WRITE "${VIGIL_FOLDER_LIST}" "${text}\n")
