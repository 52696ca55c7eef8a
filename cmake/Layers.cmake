# Each layer's headers are reached through a folder of the build tree that holds one link, to that
# layer's source folder. A library adds its own layer's folder to its public include path, so a
# target sees the headers of its own layer and of the layers it links to, never those above it:
# an engine file that includes a game header does not compile.
function(quorbital_layer_includes target layer)
  set(dir ${CMAKE_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${dir})
  if(NOT IS_SYMLINK ${dir}/${layer})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${layer} ${dir}/${layer} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${dir})
endfunction()
