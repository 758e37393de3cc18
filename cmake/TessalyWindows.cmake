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
# The resources are compiled from a resource script straight into the executable
# (tessaly_windows_executable below): a member of a static library would not be linked.
# tessaly_resources stays as an empty library for the targets that name it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/resources/NoResources.cpp
  CONTENT "// The resources are linked into tessaly5.exe from tessaly5.rc.\n")
add_library(tessaly_resources STATIC ${CMAKE_BINARY_DIR}/resources/NoResources.cpp)
target_link_libraries(tessaly_resources PUBLIC tsy_headers)

# The native sub-build that makes the art (below).
set(TESSALY_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(TESSALY_ARTGEN_DIR ${TESSALY_HOST_DIR}/artgen)

# The resource script, from the manifest the Linux embedding reads: "name type file" per
# line, a numeric name is an integer id, files lie in the art generator's artgen/res/.
set(TESSALY_MANIFEST ${PROJECT_SOURCE_DIR}/src/resources/manifest.txt)
set(TESSALY_RC ${CMAKE_BINARY_DIR}/resources/tessaly5.rc)
set(TESSALY_RESOURCE_FILES "")
if(EXISTS ${TESSALY_MANIFEST})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TESSALY_MANIFEST})
  file(STRINGS ${TESSALY_MANIFEST} lines REGEX "^[^#]")
  set(rc "// Made by the build from src/resources/manifest.txt.\n")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(line STREQUAL "")
      continue()
    endif()
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(LENGTH fields n)
    if(NOT n EQUAL 3)
      message(FATAL_ERROR "src/resources/manifest.txt: not \"name type file\": ${line}")
    endif()
    list(GET fields 0 name)
    list(GET fields 1 type)
    list(GET fields 2 file)
    set(path ${TESSALY_ARTGEN_DIR}/res/${file})
    list(APPEND TESSALY_RESOURCE_FILES ${path})
    string(APPEND rc "${name} ${type} \"${path}\"\n")
  endforeach()
  # The application manifest (asInvoker, per-monitor DPI awareness) and the version resource.
  set(TESSALY_VERSION4 ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0)
  string(REPLACE "." "," TESSALY_VERSION_COMMAS ${TESSALY_VERSION4})
  set(manifest ${CMAKE_BINARY_DIR}/resources/tessaly5.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/src/resources/tessaly5.manifest ${manifest} @ONLY)
  list(APPEND TESSALY_RESOURCE_FILES ${manifest})
  string(APPEND rc "1 24 \"${manifest}\"\n"
    "1 VERSIONINFO\nFILEVERSION ${TESSALY_VERSION_COMMAS}\nPRODUCTVERSION ${TESSALY_VERSION_COMMAS}\n"
    "FILEOS 0x40004\nFILETYPE 0x1\nBEGIN\n  BLOCK \"StringFileInfo\"\n  BEGIN\n    BLOCK \"040904B0\"\n    BEGIN\n"
    "      VALUE \"CompanyName\", \"Tessaly 5 developers\"\n"
    "      VALUE \"FileDescription\", \"Tessaly 5, a sticker book for children\"\n"
    "      VALUE \"FileVersion\", \"${PROJECT_VERSION}\"\n"
    "      VALUE \"InternalName\", \"tessaly5\"\n"
    "      VALUE \"OriginalFilename\", \"tessaly5.exe\"\n"
    "      VALUE \"ProductName\", \"Tessaly 5\"\n"
    "      VALUE \"ProductVersion\", \"${PROJECT_VERSION}\"\n"
    "    END\n  END\n  BLOCK \"VarFileInfo\"\n  BEGIN\n    VALUE \"Translation\", 0x409, 1200\n  END\nEND\n")
  file(CONFIGURE OUTPUT ${TESSALY_RC} CONTENT "${rc}")
endif()

# The art is made by artgen, a host tool: a native sub-build of this tree builds and
# runs it, and its data files are copied beside the executable.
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
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTESSALY_WINDOWS=OFF -DTESSALY_TESTS=OFF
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

  if(TESSALY_RESOURCE_FILES)
    set(obj ${CMAKE_BINARY_DIR}/resources/tessaly5_rc${CMAKE_CXX_OUTPUT_EXTENSION})
    add_custom_command(OUTPUT ${obj}
      COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${TESSALY_RC} -o ${obj}
      DEPENDS ${TESSALY_RC} ${TESSALY_RESOURCE_FILES}
      COMMENT "Compiling the resources"
      VERBATIM)
    add_custom_target(tessaly_rc DEPENDS ${obj})
    add_dependencies(tessaly_rc tessaly_art)
    add_dependencies(tessaly5 tessaly_rc)
    target_sources(tessaly5 PRIVATE ${obj})
    set_source_files_properties(${obj} TARGET_DIRECTORY tessaly5 PROPERTIES GENERATED ON EXTERNAL_OBJECT ON)
  endif()
endfunction()
