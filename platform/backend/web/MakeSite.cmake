# Writes the site: cmake -DGAME=... -DHOST=... -DSITE=... -DPAGE=... -DMANIFEST=... -DSYNTH=... -DSOUNDFONT=...
#   -P MakeSite.cmake
# GAME holds the program (tessaly5.js, .wasm, .worker.js) and its data, HOST the native art build, PAGE
# the page's own files, SYNTH FluidSynth for the web, SOUNDFONT the SoundFont. Every file
# the program reads from the site is one part of data.pack, fetched in one request; files.txt says
# where each lies: "OFFSET SIZE PATH" a line, " fs" after those also put into the page's file system.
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

# The parts, in the order the program needs them: first the files the page also puts into its file
# system ("fs": the SoundFont where the layer looks for Debian's), then the dialogs' system font
# where the layer looks for it, the resources with the manifest that names them, the music and the data.
set(font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(sources ${SOUNDFONT} ${font} ${MANIFEST})
set(paths /usr/share/sounds/sf3/default-GM.sf3 ${font} /res/manifest.txt)
set(wheres " fs" "" "")
file(STRINGS ${MANIFEST} lines REGEX "^[^#]")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields n)
  if(n EQUAL 3)
    list(GET fields 2 r)
    list(APPEND sources ${HOST}/artgen/res/${r})
    list(APPEND paths /res/${r})
    list(APPEND wheres "")
  endif()
endforeach()
file(GLOB data RELATIVE ${GAME} ${GAME}/data005/*)
list(SORT data)
foreach(f IN ITEMS TSY05.mid LISTS data)
  list(APPEND sources ${GAME}/${f})
  list(APPEND paths /game/${f})
  list(APPEND wheres "")
endforeach()

set(index "")
set(offset 0)
foreach(source path where IN ZIP_LISTS sources paths wheres)
  file(SIZE ${source} size)
  string(APPEND index "${offset} ${size} ${path}${where}\n")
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
