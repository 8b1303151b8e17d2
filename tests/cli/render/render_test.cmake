# One render fixture: a new design of SHAPE, rendered with OPTIONS ("|"-separated), compared with EXPECTED.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CLI} new ${SHAPE} -o ${WORK}/design.dvl RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vornak-cli new ${SHAPE} failed (${rc}): ${err}")
endif()
string(REPLACE "|" ";" opts "${OPTIONS}")
execute_process(COMMAND ${CLI} render ${WORK}/design.dvl ${WORK}/actual.png ${opts}
                RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vornak-cli render failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${COMPARE} ${EXPECTED} ${WORK}/actual.png RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE out)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "picture differs from ${EXPECTED}")
endif()
