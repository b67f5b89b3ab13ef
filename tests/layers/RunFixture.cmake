# Configures the fixture project for one case and runs the layer check on its
# link graph; prints the check's output, which the test matches.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${BINARY})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BINARY} -DCASE=${CASE}
    RESULT_VARIABLE configured
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT configured EQUAL 0)
    message(FATAL_ERROR "The fixture did not configure:\n${output}")
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -DGRAPH=${BINARY}/link-graph.cmake -P ${CHECK}
    RESULT_VARIABLE checked
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
message("${output}")
if(CASE STREQUAL "clean" AND NOT checked EQUAL 0)
    message(FATAL_ERROR "The check failed on the clean fixture")
elseif(NOT CASE STREQUAL "clean" AND checked EQUAL 0)
    message(FATAL_ERROR "The check passed a wrong link")
endif()
