# Writes the site: cmake -DGAME=... -DHOST=... -DSITE=... -DPAGE=... -DMANIFEST=... -DSYNTH=... -DSOUNDFONT=...
#   -P MakeSite.cmake
# GAME holds the program (tessaly5.js, .wasm, .worker.js) and its data, HOST the native art build,
# PAGE the page's own files, SYNTH FluidSynth for the web, SOUNDFONT the SoundFont. files.txt lists every file the page puts into the program's file system.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE}/res ${SITE}/fonts)
foreach(f tessaly5.js tessaly5.wasm tessaly5.worker.js)
  file(COPY ${GAME}/${f} DESTINATION ${SITE})
endforeach()
file(GLOB page RELATIVE ${PAGE} ${PAGE}/*)
foreach(f IN LISTS page)
  file(COPY ${PAGE}/${f} DESTINATION ${SITE})
endforeach()
file(COPY ${GAME}/data005 ${GAME}/TSY05.mid DESTINATION ${SITE})

set(list "")
file(GLOB data RELATIVE ${GAME} ${GAME}/data005/*)
list(SORT data)
foreach(f IN LISTS data ITEMS TSY05.mid)
  string(APPEND list "${f} /game/${f}\n")
endforeach()

# The resources, with the manifest that names them.
file(COPY ${MANIFEST} DESTINATION ${SITE}/res)
string(APPEND list "res/manifest.txt /res/manifest.txt\n")
file(STRINGS ${MANIFEST} lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  if(n EQUAL 3)
    list(GET fields 2 r)
    file(COPY ${HOST}/artgen/res/${r} DESTINATION ${SITE}/res)
    string(APPEND list "res/${r} /res/${r}\n")
  endif()
endforeach()

# FluidSynth for the synthesizer's worker, and the SoundFont where the layer looks for Debian's.
file(COPY_FILE ${SYNTH} ${SITE}/libfluidsynth.js)
file(MAKE_DIRECTORY ${SITE}/sounds)
file(COPY_FILE ${SOUNDFONT} ${SITE}/sounds/default-GM.sf3)
string(APPEND list "sounds/default-GM.sf3 /usr/share/sounds/sf3/default-GM.sf3\n")

# The dialogs' system font, where the layer looks for it.
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
file(COPY ${font} DESTINATION ${SITE}/fonts)
string(APPEND list "fonts/DejaVuSans.ttf ${font}\n")
file(WRITE ${SITE}/files.txt "${list}")

# The service worker's cache is named after this build.
file(MD5 ${SITE}/tessaly5.wasm wasm)
string(MD5 version "${wasm}${list}")
file(READ ${PAGE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")

# The home-screen icons, from the program's icon.
execute_process(COMMAND convert "${HOST}/artgen/res/tessaly.ico[0]" -filter point -resize 192x192 ${SITE}/icon-192.png
                RESULT_VARIABLE r1)
execute_process(COMMAND convert "${HOST}/artgen/res/tessaly.ico[0]" -filter point -resize 512x512 ${SITE}/icon-512.png
                RESULT_VARIABLE r2)
if(NOT r1 EQUAL 0 OR NOT r2 EQUAL 0)
  message(FATAL_ERROR "the icons cannot be made from ${HOST}/artgen/res/tessaly.ico")
endif()
