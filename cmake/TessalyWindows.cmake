# The Windows configuration (TESSALY_WINDOWS, mingw-w64): src/ is compiled against the
# system's own headers and linked with the system's libraries; platform/ is not built.
# The layer's target names exist here as stand-ins so that src/ links them unchanged.

# Only win32.h on the include path: none of the layer's tsy_*.h can be found from here.
set(TESSALY_WIN32_INCLUDE ${CMAKE_BINARY_DIR}/win32-include)
configure_file(${PROJECT_SOURCE_DIR}/platform/include/win32.h ${TESSALY_WIN32_INCLUDE}/win32.h COPYONLY)

add_library(tsy_headers INTERFACE)
target_include_directories(tsy_headers INTERFACE ${TESSALY_WIN32_INCLUDE})
# NOMINMAX: windows.h would otherwise define min and max as macros.
target_compile_definitions(tsy_headers INTERFACE NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)

set(TESSALY_WIN32_LIBS user32 gdi32 winmm comdlg32 ddraw)
foreach(lib tsy_kernel tsy_gdi tsy_user tsy_winmm tsy_print tsy_ddraw tsy_resources tsy_platform)
  add_library(${lib} INTERFACE)
  target_link_libraries(${lib} INTERFACE tsy_headers ${TESSALY_WIN32_LIBS})
endforeach()
# No backend: the system presents, reads input and plays sound itself.
add_library(tsy_backend_sdl INTERFACE)

# The art is made by artgen, a host tool: a native sub-build of this tree builds and
# runs it, and its data files are copied beside the executable.
set(TESSALY_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(TESSALY_ARTGEN_DIR ${TESSALY_HOST_DIR}/artgen)
if(EXISTS ${PROJECT_SOURCE_DIR}/tools/artgen/CMakeLists.txt)
  include(ExternalProject)
  ExternalProject_Add(tessaly_host_art
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${TESSALY_HOST_DIR}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTESSALY_WINDOWS=OFF -DTESSALY_TESTS=OFF
               -DTESSALY_BENCH=OFF -DTESSALY_FUZZ=OFF -DTESSALY_SANITIZE=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${TESSALY_HOST_DIR} --target tessaly_art
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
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

# Called after src/ has been added: the executable as a GUI program in game/.
function(tessaly_windows_executable)
  if(NOT TARGET tessaly5)
    message(STATUS "Windows: no tessaly5 target yet; building the libraries only")
    return()
  endif()
  set_target_properties(tessaly5 PROPERTIES
    WIN32_EXECUTABLE ON
    OUTPUT_NAME tessaly5
    RUNTIME_OUTPUT_DIRECTORY ${TESSALY_GAME_DIR})
  foreach(config Debug Release RelWithDebInfo MinSizeRel)
    string(TOUPPER ${config} c)
    set_target_properties(tessaly5 PROPERTIES RUNTIME_OUTPUT_DIRECTORY_${c} ${TESSALY_GAME_DIR})
  endforeach()
  add_dependencies(tessaly5 tessaly_art)
endfunction()
