# Builds the demo kit: cmake -DKIT= -DSETUP= -DINSTALL= -DSOURCE= -DOUT= -P build_kit.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "demo kit: ${ARGN} failed (${rc})")
  endif()
endfunction()

file(REMOVE_RECURSE "${OUT}")
file(MAKE_DIRECTORY "${OUT}/DISK1" "${OUT}/DISK2")

file(CREATE_LINK "${INSTALL}" "${OUT}/INSTALL" SYMBOLIC)
run("${KIT}" compress "${SOURCE}/install.s" "${OUT}/INSTALL.S")

file(COPY "${SOURCE}/files/disk1/" DESTINATION "${OUT}/DISK1")
run("${KIT}" pack "${OUT}/DISK1/GAMEDATA.ARC" "${SOURCE}/files/gamedata")

file(COPY "${SOURCE}/files/disk2/" DESTINATION "${OUT}/DISK2")
get_filename_component(setup_name "${SETUP}" NAME)
file(COPY "${SETUP}" DESTINATION "${OUT}/DISK2")  # keeps the run bit
file(RENAME "${OUT}/DISK2/${setup_name}" "${OUT}/DISK2/SETUP.EXE")
run("${KIT}" pack "${OUT}/DISK2/MUSIC.ARC" "${SOURCE}/files/music")
