# Shared build rules: warnings, sanitizers, and libraries whose objects are all linked.
#
# Classes register themselves with the object runtime from static initialisers and are
# reached only by name: layer libraries are shared, and executables load every one they
# name even when no symbol of it is referenced.

find_package(PkgConfig REQUIRED)

set(ORVO_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers)
# GCC 12 reports false array-bounds, restrict and stringop-overflow/-overread findings inside
# libstdc++'s inlined string code once optimising (GCC bugs 105329, 105651): they stay
# warnings there rather than failing optimised builds.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND ORVO_WARNINGS -Wno-error=array-bounds -Wno-error=restrict
       -Wno-error=stringop-overflow -Wno-error=stringop-overread)
endif()

# Headers nearly every source includes; precompiled once per target to keep builds short.
set(ORVO_PRECOMPILED <nlohmann/json.hpp> <string> <vector> <memory> <functional> <map>
    <mutex>)

if(ORVO_SANITIZE)
  # float-cast-overflow is not part of "undefined" in GCC: a page number beyond an integer type
  # must stop the run, not wrap silently.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

if(ORVO_TSAN)
  if(ORVO_SANITIZE)
    message(FATAL_ERROR "ORVO_TSAN and ORVO_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# orvo_library(NAME DIRS dir... [DEPS lib...] [PKG pkg...])
# Globs every .cpp below the given folders (relative to the current source folder).
function(orvo_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS;PUBLIC_DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_library(${name} SHARED ${sources})
  target_compile_options(${name} PRIVATE ${ORVO_WARNINGS})
  # Calls inside a layer bind at link time: the loader then resolves only what crosses
  # libraries, which is most of the start-up cost otherwise. A third-party library that no
  # code of the layer calls is not recorded as needed, so it is not loaded.
  target_link_options(${name} PRIVATE -Wl,-Bsymbolic-functions -Wl,--as-needed)
  target_precompile_headers(${name} PRIVATE ${ORVO_PRECOMPILED})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  cmake_language(DEFER CALL orvo_share_imported_targets)
  foreach(dep IN LISTS ARG_DEPS)
    if(TARGET ${dep} OR NOT dep MATCHES "^(platform|host|plugins_.*|app)$")
      target_link_libraries(${name} PUBLIC ${dep})
    endif()
  endforeach()
endfunction()

# orvo_link_whole(TARGET lib...): links our layer libraries so that all of them load. Only
# they: the third-party libraries they depend on stay out of the executable unless it calls
# them itself, so each is loaded by the layer that uses it (or not at all, see
# orvo_soname).
function(orvo_link_whole target)
  set(layers)
  foreach(lib IN LISTS ARGN)
    if(TARGET ${lib})
      list(APPEND layers ${lib})
    endif()
  endforeach()
  get_target_property(objects ${target} ORVO_LAYER_OBJECTS)
  if(objects)
    orvo_link_layer_objects(${target} ${layers})
    return()
  endif()
  target_link_libraries(${target} PRIVATE -Wl,--no-as-needed ${layers} -Wl,--as-needed)
endfunction()

# orvo_soname(VAR NAME LIBRARIES): the SONAME of the library libNAME.so among LIBRARIES (full
# paths, as pkg-config finds them), for code that opens it at run time instead of linking it:
# the name the loaded library must carry to match the headers compiled against.
function(orvo_soname var name)
  foreach(path IN LISTS ARGN)
    get_filename_component(file ${path} NAME)
    if(file MATCHES "^lib${name}\\.so")
      execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${path} OUTPUT_VARIABLE dump
                      COMMAND_ERROR_IS_FATAL ANY)
      if(dump MATCHES "SONAME +([^\n]+)")
        set(${var} ${CMAKE_MATCH_1} PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
  message(FATAL_ERROR "no SONAME found for lib${name} in ${ARGN}")
endfunction()

# orvo_test(NAME DIR LIBS lib...): one test executable for a module family, run by CTest.
function(orvo_test name dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_compile_options(${name} PRIVATE ${ORVO_WARNINGS})
  target_precompile_headers(${name} PRIVATE ${ORVO_PRECOMPILED} <gtest/gtest.h>)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  orvo_link_whole(${name} ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE orvo_test_support GTest::gtest GTest::gmock)
  if(TARGET orvo_harness AND NOT dir MATCHES "^platform/")
    target_link_libraries(${name} PRIVATE orvo_harness)
  endif()
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "ORVO_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp;UBSAN_OPTIONS=print_stacktrace=1"
    TIMEOUT 600)
endfunction()

# A target with the property ORVO_LAYER_OBJECTS set takes the layers' compiled objects (and
# those of the layers they build on) into its own image instead of loading the shared
# libraries: the loader then looks up only the third-party symbols (each layer library's
# vtables and type information otherwise cost a lookup apiece at every start). The layers'
# third-party libraries are linked as the layers link them.
function(orvo_link_layer_objects target)
  get_target_property(linked ${target} ORVO_LAYERS_LINKED)
  if(NOT linked)
    set(linked)
  endif()
  set(pending ${ARGN})
  target_link_options(${target} PRIVATE -Wl,--as-needed)
  while(pending)
    list(POP_FRONT pending lib)
    if(lib IN_LIST linked)
      continue()
    endif()
    list(APPEND linked ${lib})
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${lib}>)
    target_link_libraries(${target} PRIVATE
      "$<FILTER:$<TARGET_PROPERTY:${lib},LINK_LIBRARIES>,EXCLUDE,^(platform|host|plugins_.*|app)$>")
    target_include_directories(${target} PRIVATE
      $<TARGET_PROPERTY:${lib},INTERFACE_INCLUDE_DIRECTORIES>)
    get_target_property(deps ${lib} LINK_LIBRARIES)
    foreach(dep IN LISTS deps)
      if(TARGET ${dep} AND dep MATCHES "^(platform|host|plugins_.*|app)$")
        list(APPEND pending ${dep})
      endif()
    endforeach()
  endwhile()
  set_target_properties(${target} PROPERTIES ORVO_LAYERS_LINKED "${linked}")
endfunction()

# Makes the third-party targets a layer's folder imported visible everywhere, for the targets
# that link the layer's objects (orvo_link_layer_objects) and so its third-party libraries too.
# Called once the folder is read, after its last import.
function(orvo_share_imported_targets)
  get_directory_property(imported IMPORTED_TARGETS)
  foreach(imported_target IN LISTS imported)
    get_target_property(global ${imported_target} IMPORTED_GLOBAL)
    if(NOT global)
      set_target_properties(${imported_target} PROPERTIES IMPORTED_GLOBAL TRUE)
    endif()
  endforeach()
endfunction()
