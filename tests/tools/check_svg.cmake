# Runs omfdump --svg on a file and checks the picture is well-formed XML with an <svg> root.
#   -DCMD=<omfdump> -DFILE=<omf file> -DXMLLINT=<xmllint> -DOUT=<where to keep the svg>
#   -DREFERENCE_DIR=<folder of reference files FILE is in>                  (optional)
include(${CMAKE_CURRENT_LIST_DIR}/reference_files.cmake)
execute_process(COMMAND ${CMD} --svg ${FILE} RESULT_VARIABLE rc OUTPUT_FILE ${OUT}
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "omfdump --svg exit status ${rc}: ${err}")
endif()
execute_process(COMMAND ${XMLLINT} --noout ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OUT} is not well-formed XML: ${err}")
endif()
file(READ ${OUT} svg)
if(NOT svg MATCHES "<svg xmlns=\"http://www.w3.org/2000/svg\"" OR NOT svg MATCHES "class=\"track-name\"")
  message(FATAL_ERROR "${OUT} has no SVG root or no track lane")
endif()
