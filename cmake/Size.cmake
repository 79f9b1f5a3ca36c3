# Size of Linkmend.dll. Its code is compiled for size (the costly steps, such as reading a hosts
# file of hundreds of thousands of lines, stay far inside their one-second item minimum at -Os; see
# bench/README.md), each function and datum in a section of its own, and the linker drops the
# sections nothing reaches. JsonCpp is built the same way by scripts/setup.sh.
function(linkmend_build_for_size dll)
  foreach(library IN LISTS ARGN)
    target_compile_options(${library} PRIVATE -Os -ffunction-sections -fdata-sections)
  endforeach()
  target_compile_options(${dll} PRIVATE -Os)
  target_link_options(${dll} PRIVATE -Wl,--gc-sections)
endfunction()
