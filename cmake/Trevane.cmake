# Shared build rules. Sources are found by glob, so adding a file to a
# folder needs no edit here; re-run cmake (./test and ./run do) after adding.

set(TREVANE_WARNINGS -Wall -Wextra -Wno-unused-parameter)
# Lists overlay their head and tail sentinels on node links, as the list
# records were laid out for; keep the compiler from assuming otherwise.
add_compile_options(-fno-strict-aliasing)

# trevane_platform_library(NAME DEPS...): platform/NAME as static library
# platform_NAME, from the .cpp files directly in that folder.
function(trevane_platform_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(platform_${name} STATIC ${sources})
    target_compile_options(platform_${name} PRIVATE ${TREVANE_WARNINGS})
    target_include_directories(platform_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(platform_${name} PUBLIC ${ARGN})
  else()
    add_library(platform_${name} INTERFACE)
    target_include_directories(platform_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(platform_${name} INTERFACE ${ARGN})
  endif()
  set_property(GLOBAL APPEND PROPERTY TREVANE_PLATFORM_LIBS platform_${name})
endfunction()

# trevane_program_library(NAME [EXCLUDE DIRS...] [BELOW LIBS...]): a program
# folder (core, net, ...) as static library trevane_NAME from all its
# sources, recursively, except those under the EXCLUDE sub-folders. BELOW
# names the libraries of the layers under it: a layer links only those.
function(trevane_program_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "EXCLUDE;BELOW")
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(dir ${arg_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  if(sources)
    add_library(trevane_${name} STATIC ${sources})
    target_compile_options(trevane_${name} PRIVATE ${TREVANE_WARNINGS})
    target_include_directories(trevane_${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(trevane_${name} PUBLIC ${arg_BELOW} platform_all trevane_include)
  else()
    add_library(trevane_${name} INTERFACE)
    target_include_directories(trevane_${name} INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
    target_link_libraries(trevane_${name} INTERFACE ${arg_BELOW} platform_all trevane_include)
  endif()
endfunction()

# trevane_layer_check(NAME): a program that links every object of
# trevane_NAME (whole archive) with only the libraries below it, so a call
# from the layer into one above it fails the build with an undefined
# reference, whether or not anything uses that object.
function(trevane_layer_check name)
  if(NOT TARGET trevane_${name})
    return()
  endif()
  get_target_property(kind trevane_${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    return()
  endif()
  add_executable(layer_check_${name} ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  set_target_properties(layer_check_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/layer_check)
  target_link_libraries(layer_check_${name} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,trevane_${name}>")
endfunction()
