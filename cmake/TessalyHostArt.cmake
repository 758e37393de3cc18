# The art of a cross build (Windows, web): artgen is a host tool, so a native sub-build of
# this tree in TESSALY_HOST_DIR makes it; TESSALY_RESOURCE_FILES are its resource byproducts.
# Its data files are copied beside the executable.
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/artgen/CMakeLists.txt)
  include(ExternalProject)
  include(ProcessorCount)
  ProcessorCount(jobs)
  if(jobs EQUAL 0)
    set(jobs 2)
  endif()
  ExternalProject_Add(tessaly_host_art
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TESSALY_HOST_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTESSALY_WINDOWS=OFF -DTESSALY_WEB=OFF -DTESSALY_TESTS=OFF
               -DTESSALY_BENCH=OFF -DTESSALY_FUZZ=OFF -DTESSALY_SANITIZE=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${TESSALY_HOST_DIR} --target tessaly_art --parallel ${jobs}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${TESSALY_RESOURCE_FILES})
  set(TESSALY_HOST_GAME_DIR ${TESSALY_HOST_DIR}/game)
  add_custom_target(tessaly_art ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TESSALY_GAME_DIR}/data005
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${TESSALY_HOST_GAME_DIR}/data005 ${TESSALY_GAME_DIR}/data005
    COMMAND ${CMAKE_COMMAND} -E copy ${TESSALY_HOST_GAME_DIR}/TSY05.mid ${TESSALY_GAME_DIR}/TSY05.mid
    DEPENDS tessaly_host_art
    COMMENT "Copying the data files into ${TESSALY_GAME_DIR}"
    VERBATIM)
else()
  add_custom_target(tessaly_art COMMENT "No art generator in this tree")
endif()
