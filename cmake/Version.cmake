# The one version of Linkmend, from project(VERSION): a generated header for the programs that
# print it (target linkmend_version) and a version resource for each Windows binary.
set(LINKMEND_VERSION ${PROJECT_VERSION})
set(LINKMEND_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/linkmend_version.h.in ${LINKMEND_GENERATED_DIR}/linkmend_version.h @ONLY)
add_library(linkmend_version INTERFACE)
target_include_directories(linkmend_version INTERFACE ${LINKMEND_GENERATED_DIR})

if(WIN32)
  enable_language(RC)
endif()

# Gives a Windows binary a version resource: the project's version, the product name and a
# description of its own.
function(linkmend_version_resource target description)
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    set(LINKMEND_FILE_NAME ${output_name}.dll)
    set(LINKMEND_FILE_TYPE VFT_DLL)
  else()
    set(LINKMEND_FILE_NAME ${output_name}.exe)
    set(LINKMEND_FILE_TYPE VFT_APP)
  endif()
  set(LINKMEND_FILE_DESCRIPTION ${description})
  set(rc ${LINKMEND_GENERATED_DIR}/${LINKMEND_FILE_NAME}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
