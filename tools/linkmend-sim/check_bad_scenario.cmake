# A bad scenario ends the run before any pass: exit status 2, nothing on stdout and one line on
# stderr naming the field and the reason (EXPECTED).
execute_process(COMMAND ${TOOL} ${SCENARIO} fix
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "exit status ${status}, expected 2")
endif()
if(NOT output STREQUAL "")
  message(FATAL_ERROR "a report was printed:\n${output}")
endif()
if(NOT errors STREQUAL "linkmend-sim: ${SCENARIO}: ${EXPECTED}\n")
  message(FATAL_ERROR "unexpected message:\n${errors}")
endif()
