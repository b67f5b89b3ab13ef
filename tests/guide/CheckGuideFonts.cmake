# The guide's fonts are what its font script makes: runs make-fonts.sh with
# this build's fontgen in a scratch folder and compares every file it
# writes with the one in the step folder.
#
#   cmake -DFONTGEN=<fontgen> -DSTEP=<docs/guide/step06-text> -DWORK=<folder>
#         -P CheckGuideFonts.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/Fonts)
execute_process(COMMAND sh ${STEP}/make-fonts.sh ${FONTGEN}
    WORKING_DIRECTORY ${WORK}
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make-fonts.sh failed (${result})")
endif()
file(GLOB made RELATIVE ${WORK} ${WORK}/Fonts/*)
file(GLOB shipped RELATIVE ${STEP} ${STEP}/Fonts/*)
list(SORT made)
list(SORT shipped)
if(NOT made STREQUAL shipped)
    message(FATAL_ERROR "make-fonts.sh makes ${made}; the step ships ${shipped}")
endif()
foreach(name IN LISTS made)
    file(SHA256 ${WORK}/${name} a)
    file(SHA256 ${STEP}/${name} b)
    if(NOT a STREQUAL b)
        message(SEND_ERROR "${name} differs from what make-fonts.sh makes: run it again")
    endif()
endforeach()
