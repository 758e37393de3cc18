# Where `cmake --install` puts things, after the Debian games layout: the executable in games/,
# its read-only data in share/games/tessaly5/. -DTESSALY_INSTALL_GAMEDIR=bin for a distribution
# that keeps games with the other programs.
include(GNUInstallDirs)
set(TESSALY_INSTALL_GAMEDIR games CACHE STRING "Folder of the executable under the prefix")
set(TESSALY_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/tessaly5)
set(TESSALY_INSTALL_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_DATADIR})
# The executable finds the data from its own place, so a staged or moved prefix still works.
file(RELATIVE_PATH TESSALY_DATA_FROM_EXECUTABLE
  ${CMAKE_INSTALL_PREFIX}/${TESSALY_INSTALL_GAMEDIR} ${TESSALY_INSTALL_FULL_DATADIR})
set(TESSALY_APP_ID org.tessaly.tessaly5)
