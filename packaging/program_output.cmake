# Runs PROGRAM with the arguments in ARGS (a list) and writes its standard output to OUTPUT;
# fails when the program fails. Inputs: PROGRAM, ARGS, OUTPUT.
execute_process(COMMAND "${PROGRAM}" ${ARGS}
                OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} ${ARGS} failed with status ${status}")
endif()
