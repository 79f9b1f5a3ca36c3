# Each layer of src/ is a library whose headers are reached as "<layer>/name.h" through an include
# root of its own in the build tree. A target sees the headers of the layers it links and of no
# other, so an include that points up fails to build.
function(linkmend_layer_headers target layer)
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${layer} ${root}/${layer} SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# Adds a layer's unit tests to the native test program, when there is one.
function(linkmend_unit_tests)
  if(TARGET linkmend_unit_tests)
    target_sources(linkmend_unit_tests PRIVATE ${ARGN})
  endif()
endfunction()
