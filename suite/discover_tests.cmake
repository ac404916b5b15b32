# Runs after the suite is built: asks it for the names of its tests (--list --format terse) and
# writes one CTest test per suite test into OUTPUT, so ctest can select, parallelise and report
# them one by one.
# Inputs: SUITE (the executable), OUTPUT (the file to write), LABEL.
execute_process(COMMAND "${SUITE}" --list --format terse
                OUTPUT_VARIABLE listing
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SUITE} --list failed with status ${status}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z0-9_]+)$")
    set(name "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([=[${name}]=] [==[${SUITE}]==] --exact [=[${name}]=] --test-threads 1)\n"
      "set_tests_properties([=[${name}]=] PROPERTIES LABELS [=[${LABEL}]=])\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
