# The browser configuration (TESSALY_WEB, Emscripten): src/ unchanged on the layer, with the web
# backend in place of SDL. The program runs on a thread of its own (the page's thread only shows
# and listens), so its blocking loops and the multimedia timer stay as they are.
# TESSALY_WEB_DEPS: the prefix holding FreeType, libsamplerate, pixman and cairo built with Emscripten
# (scripts/build-web makes it from their Debian sources).
set(TESSALY_WEB_DEPS "" CACHE PATH "FreeType, libsamplerate, pixman and cairo built for the web")
set(TESSALY_WEB_SYNTH "" CACHE FILEPATH "FluidSynth compiled for the web (js-synthesizer's libfluidsynth)")
set(TESSALY_WEB_SOUNDFONT "" CACHE FILEPATH "The SoundFont the page serves")
if(NOT EXISTS ${TESSALY_WEB_DEPS}/lib/libfreetype.a)
  message(FATAL_ERROR "TESSALY_WEB_DEPS (${TESSALY_WEB_DEPS}) has no lib/libfreetype.a: run scripts/build-web")
endif()

add_compile_options(-pthread -fexceptions)
add_link_options(-pthread -fexceptions)

set(FREETYPE_LIBRARY ${TESSALY_WEB_DEPS}/lib/libfreetype.a CACHE FILEPATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_ft2build ${TESSALY_WEB_DEPS}/include/freetype2 CACHE PATH "" FORCE)
set(FREETYPE_INCLUDE_DIR_freetype2 ${TESSALY_WEB_DEPS}/include/freetype2 CACHE PATH "" FORCE)

# The Debian headers of the C interfaces the web backend carries (FluidSynth, the ALSA sequencer).
set(TESSALY_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
foreach(header alsa fluidsynth fluidsynth.h fontconfig)
  if(NOT EXISTS /usr/include/${header})
    message(FATAL_ERROR "/usr/include/${header} is missing (libasound2-dev, libfluidsynth-dev, libfontconfig-dev)")
  endif()
  file(COPY /usr/include/${header} DESTINATION ${TESSALY_WEB_INCLUDE})
endforeach()

# find_package(Fontconfig) finds the web backend's answers (platform/backend/web/WebFontconfig.cpp).
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/fontconfig-config.cmake [=[
if(NOT TARGET Fontconfig::Fontconfig)
  add_library(Fontconfig::Fontconfig INTERFACE IMPORTED)
  set_target_properties(Fontconfig::Fontconfig PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${TESSALY_WEB_INCLUDE}" INTERFACE_LINK_LIBRARIES tsy_web_fontconfig)
endif()
]=])

# The resources are files of the site, registered by the web entry at start.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/resources/NoResources.cpp
  CONTENT "// The resources are files of the site, registered by the web entry.\n")
add_library(tessaly_resources STATIC ${CMAKE_BINARY_DIR}/resources/NoResources.cpp)
target_link_libraries(tessaly_resources PUBLIC tsy_headers)

# The art comes from a native sub-build; the resource files are copied beside the data.
set(TESSALY_HOST_DIR ${CMAKE_BINARY_DIR}/host)
set(TESSALY_RESOURCE_FILES "")
include(TessalyHostArt)

set(TESSALY_SITE_DIR ${CMAKE_BINARY_DIR}/site)

foreach(dir include kernel gdi resources user winmm print ddraw backend/web)
  add_subdirectory(platform/${dir})
endforeach()
