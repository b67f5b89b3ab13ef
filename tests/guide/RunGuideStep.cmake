# Plays the game of one step of the guide with the real runner: assembles
# it (AssembleGuideStep.cmake) and hands it to the script tests' player,
# tests/lua/RunScriptTest.cmake, with the same checks.
#
#   cmake -DGUIDE=<docs/guide> -DSTEP=<stepNN-name> -DPLAYER=<RunScriptTest.cmake>
#         <the RunScriptTest.cmake variables except SOURCE> -P RunGuideStep.cmake

include(${CMAKE_CURRENT_LIST_DIR}/AssembleGuideStep.cmake)
set(SOURCE ${WORK}.game)
velk_assemble_guide_step(${GUIDE} ${STEP} ${SOURCE})
include(${PLAYER})
