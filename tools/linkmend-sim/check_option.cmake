# Runs linkmend-sim with one option (-DOPTION) and expects exit status 0 with EXPECTED at the start
# of its standard output and nothing on standard error.
execute_process(COMMAND ${TOOL} ${OPTION} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${OPTION}: exit status ${status}, expected 0\n${err}")
endif()
string(FIND "${out}" "${EXPECTED}" at)
if(NOT at EQUAL 0)
  message(FATAL_ERROR "${OPTION}: the output does not start with \"${EXPECTED}\":\n${out}")
endif()
if(NOT err STREQUAL "")
  message(FATAL_ERROR "${OPTION}: unexpected standard error:\n${err}")
endif()
