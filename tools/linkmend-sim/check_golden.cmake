# Replays one scenario (SCENARIO, relative to the working directory, the source tree) and compares
# the report and the exit status with its golden. With -DUPDATE=ON the golden is rewritten instead
# (scripts/update-scenario-goldens.sh); otherwise a differing report is kept in ACTUAL_DIR.
# COMMAND may join several commands with "+": they run in sequence.
string(REPLACE "+" ";" COMMAND "${COMMAND}")
execute_process(COMMAND ${TOOL} ${JSON} ${SCENARIO} ${COMMAND}
                OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
set(output "${output}[exit status ${status}]\n")
if(errors)
  message(FATAL_ERROR "linkmend-sim wrote to stderr:\n${errors}")
endif()
if(UPDATE)
  file(WRITE ${GOLDEN} "${output}")
  return()
endif()
file(READ ${GOLDEN} expected)
if(NOT output STREQUAL expected)
  get_filename_component(name ${GOLDEN} NAME)
  file(WRITE ${ACTUAL_DIR}/${name} "${output}")
  message(FATAL_ERROR "The report differs from ${GOLDEN}:\n  diff -u ${GOLDEN} ${ACTUAL_DIR}/${name}")
endif()
