# Writes the site: cmake -DGAME=... -DHOST=... -DSITE=... -DPAGE=... -DMANIFEST=... -DSYNTH=... -DSOUNDFONT=...
#   -P MakeSite.cmake
# GAME holds the program (tessaly5.js, .wasm, .worker.js) and its data, HOST the native art build, PAGE
# the page's own files, SYNTH FluidSynth for the web, SOUNDFONT the SoundFont. Every file the page puts
# into the program's file system is one part of data.pack, fetched in one request; files.txt says
# where each lies: "OFFSET SIZE PATH" a line.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
foreach(f tessaly5.js tessaly5.wasm tessaly5.worker.js)
  file(COPY ${GAME}/${f} DESTINATION ${SITE})
endforeach()
file(GLOB page RELATIVE ${PAGE} ${PAGE}/*)
list(REMOVE_ITEM page sw.js)
foreach(f IN LISTS page)
  file(COPY ${PAGE}/${f} DESTINATION ${SITE})
endforeach()
file(COPY_FILE ${SYNTH} ${SITE}/libfluidsynth.js)

# The parts: the data files, the resources with the manifest that names them, the SoundFont where
# the layer looks for Debian's, and the dialogs' system font where the layer looks for it.
set(sources "")
set(paths "")
file(GLOB data RELATIVE ${GAME} ${GAME}/data005/*)
list(SORT data)
foreach(f IN LISTS data ITEMS TSY05.mid)
  list(APPEND sources ${GAME}/${f})
  list(APPEND paths /game/${f})
endforeach()
list(APPEND sources ${MANIFEST})
list(APPEND paths /res/manifest.txt)
file(STRINGS ${MANIFEST} lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  if(n EQUAL 3)
    list(GET fields 2 r)
    list(APPEND sources ${HOST}/artgen/res/${r})
    list(APPEND paths /res/${r})
  endif()
endforeach()
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
list(APPEND sources ${SOUNDFONT} ${font})
list(APPEND paths /usr/share/sounds/sf3/default-GM.sf3 ${font})

set(index "")
set(offset 0)
foreach(source path IN ZIP_LISTS sources paths)
  file(SIZE ${source} size)
  string(APPEND index "${offset} ${size} ${path}\n")
  math(EXPR offset "${offset} + ${size}")
endforeach()
execute_process(COMMAND cat ${sources} OUTPUT_FILE ${SITE}/data.pack RESULT_VARIABLE packed)
file(SIZE ${SITE}/data.pack packSize)
if(NOT packed EQUAL 0 OR NOT packSize EQUAL offset)
  message(FATAL_ERROR "data.pack cannot be written")
endif()
file(WRITE ${SITE}/files.txt "${index}")

# The home-screen icons, from the program's icon (without a date, so that a rebuild makes the same files).
foreach(size 192 512)
  execute_process(COMMAND convert "${HOST}/artgen/res/tessaly.ico[0]" -filter point -resize ${size}x${size}
                          -define png:exclude-chunks=date,time ${SITE}/icon-${size}.png RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "the icons cannot be made from ${HOST}/artgen/res/tessaly.ico")
  endif()
endforeach()

# The service worker's cache is named after every file of the site, so that a visitor gets any change.
file(GLOB kept ${SITE}/*)
list(SORT kept)
set(sums "")
foreach(f IN LISTS kept)
  file(MD5 ${f} sum)
  string(APPEND sums "${sum}")
endforeach()
string(MD5 version "${sums}")
file(READ ${PAGE}/sw.js worker)
string(REPLACE "@VERSION@" "${version}" worker "${worker}")
file(WRITE ${SITE}/sw.js "${worker}")
