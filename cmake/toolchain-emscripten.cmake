# The browser: Debian's Emscripten (emcc), its own CMake platform file.
find_program(TESSALY_EMCC emcc PATHS /usr/bin /usr/lib/emscripten REQUIRED)
get_filename_component(_tsy_emcc ${TESSALY_EMCC} REALPATH)
get_filename_component(_tsy_em_root ${_tsy_emcc} DIRECTORY)
if(NOT EXISTS ${_tsy_em_root}/cmake/Modules/Platform/Emscripten.cmake)
  set(_tsy_em_root /usr/share/emscripten)
endif()
include(${_tsy_em_root}/cmake/Modules/Platform/Emscripten.cmake)
