# Install rules (Linux): `cmake --install build --prefix P` lays out the program for a desktop.
#   P/games/tessaly5                          the executable (TESSALY_INSTALL_GAMEDIR)
#   P/share/games/tessaly5/data005/, TSY05.mid the data, read only
#   P/share/applications, icons/hicolor, metainfo, man/man6
if(NOT TARGET tessaly5)
  return()
endif()
set(TESSALY_PACKAGING ${PROJECT_SOURCE_DIR}/packaging)
set(TESSALY_SCREENSHOT_URL "https://tessaly.org/screenshots/${PROJECT_VERSION}" CACHE STRING
  "Where the catalogue's screenshots (share/games/tessaly5/screenshots) are published")
set(TESSALY_EXEC ${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_GAMEDIR}/tessaly5)
set(generated ${CMAKE_BINARY_DIR}/packaging)
configure_file(${TESSALY_PACKAGING}/tessaly5.desktop.in ${generated}/${TESSALY_APP_ID}.desktop @ONLY)
configure_file(${TESSALY_PACKAGING}/tessaly5.metainfo.xml.in ${generated}/${TESSALY_APP_ID}.metainfo.xml @ONLY)
configure_file(${TESSALY_PACKAGING}/tessaly5.6.in ${generated}/tessaly5.6 @ONLY)

# The screenshots, taken by the robot: two for the catalogue, every screen for the README.
if(TARGET tessaly5-robot)
  set(shots ${generated}/screenshots/opening.png ${generated}/screenshots/playing.png)
  set(readme_shots "")
  foreach(shot help carry clearall about print page12 ending)
    list(APPEND readme_shots ${generated}/screenshots/${shot}.png)
  endforeach()
  add_custom_command(OUTPUT ${shots} ${readme_shots}
    COMMAND ${TESSALY_PACKAGING}/screenshots.sh $<TARGET_FILE:tessaly5-robot> ${TESSALY_GAME_DIR}
            ${generated}/screenshots
    DEPENDS tessaly5-robot tessaly_art ${TESSALY_PACKAGING}/screenshots.sh
    COMMENT "Taking the catalogue's screenshots"
    VERBATIM)
  add_custom_target(tessaly_screenshots ALL DEPENDS ${shots})
  install(FILES ${shots} DESTINATION ${TESSALY_INSTALL_DATADIR}/screenshots COMPONENT data)
endif()

install(TARGETS tessaly5 RUNTIME DESTINATION ${TESSALY_INSTALL_GAMEDIR} COMPONENT program)
install(DIRECTORY ${TESSALY_GAME_DIR}/data005 DESTINATION ${TESSALY_INSTALL_DATADIR} COMPONENT data)
install(FILES ${TESSALY_GAME_DIR}/TSY05.mid DESTINATION ${TESSALY_INSTALL_DATADIR} COMPONENT data)
install(FILES ${generated}/${TESSALY_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT program)
install(FILES ${generated}/${TESSALY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT program)
install(FILES ${generated}/tessaly5.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT program)
install(DIRECTORY ${CMAKE_BINARY_DIR}/artgen/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
  COMPONENT program)
