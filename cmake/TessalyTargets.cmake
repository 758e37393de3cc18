# Helpers shared by every folder's CMakeLists.txt.

# Adds every direct subfolder of DIR (in name order) that has a CMakeLists.txt.
function(tessaly_add_subdirectories dir)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# Adds every direct subfolder of the current folder that has a CMakeLists.txt.
function(tessaly_add_children)
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# Our own code is built with every warning; with TESSALY_WERROR (the test script's builds) as errors.
function(tessaly_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wmissing-declarations -Wnon-virtual-dtor)
  if(TESSALY_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A GoogleTest suite: tessaly_test(NAME SOURCES... LIBS lib...)
function(tessaly_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  tessaly_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  if(TARGET tsy_internal)
    target_link_libraries(${name} PRIVATE tsy_internal)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS unit)
endfunction()

# A libFuzzer target, built only with TESSALY_FUZZ (clang):
# tessaly_fuzzer(NAME SOURCES... LIBS lib... CORPUS dir... SECONDS n)
# Its test runs the fuzzer for a short fixed time on a copy of the seed corpus.
function(tessaly_fuzzer name)
  if(NOT TESSALY_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS;CORPUS;DEPENDS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
  tessaly_warnings(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(TARGET tsy_internal)
    target_link_libraries(${name} PRIVATE tsy_internal)
  endif()
  if(F_DEPENDS)
    add_dependencies(${name} ${F_DEPENDS})
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}-corpus)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFUZZER=$<TARGET_FILE:${name}> -DWORK=${work}
            "-DSEEDS=${F_CORPUS}" -DSECONDS=${F_SECONDS}
            -P ${PROJECT_SOURCE_DIR}/cmake/RunFuzzer.cmake)
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 600)
endfunction()

# A shared library loaded when the program first calls it (kernel/LazyLibrary.h): SOURCE, one of
# TARGET's files, defines the library's functions with TSY_LAZY and gets its load name (the file's
# SONAME) as DEFINE; TARGET compiles against IMPORTED's headers without linking the library. The
# load names are listed in the build's lazy-libraries.txt (the package depends on them).
function(tessaly_lazy_library target source define library imported)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^\n ]+)" found "${dump}")
  if(failed OR NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "no SONAME in ${library}")
  endif()
  set_property(GLOBAL APPEND PROPERTY TESSALY_LAZY_LIBRARIES ${CMAKE_MATCH_1})
  target_sources(${target} PRIVATE ${source})
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${define}="${CMAKE_MATCH_1}")
  get_target_property(includes ${imported} INTERFACE_INCLUDE_DIRECTORIES)
  if(includes)
    target_include_directories(${target} SYSTEM PUBLIC ${includes})
  endif()
  get_target_property(definitions ${imported} INTERFACE_COMPILE_DEFINITIONS)
  if(definitions)
    target_compile_definitions(${target} PUBLIC ${definitions})
  endif()
endfunction()
