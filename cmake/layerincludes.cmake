# The interface's layers and the folders each may include: its own and those
# below it, never one above (app -> dialogs, pictures, monitor -> windowlayer ->
# camera -> serial). Checked over the target's own sources each time CMake
# configures the build; a header of a layer above stops the configuration.
function(camera_layer_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "MAY_INCLUDE")
  get_target_property(dir ${target} SOURCE_DIR)
  get_filename_component(own "${dir}" NAME)
  get_target_property(sources ${target} SOURCES)
  list(JOIN arg_MAY_INCLUDE ", " allowed)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(h|cc|cpp)$")
      continue()
    endif()
    file(STRINGS "${dir}/${source}" includes REGEX "^#include \"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX MATCH "^#include \"([a-z]+)/" _ "${line}")
      if(NOT CMAKE_MATCH_1 STREQUAL own AND NOT CMAKE_MATCH_1 IN_LIST arg_MAY_INCLUDE)
        message(FATAL_ERROR "${own}/${source} includes ${CMAKE_MATCH_1}/: "
                            "${own}/ may include only itself and ${allowed}")
      endif()
    endforeach()
  endforeach()
endfunction()
