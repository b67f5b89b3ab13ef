# Plays one test game with the real runner and checks what it did.
#
#   cmake -DRUNNER=<VelkBox> -DSOURCE=<game dir> -DWORK=<scratch dir>
#         -DEXIT=<code> -DEXPECT=<regex;...> -DREJECT=<regex;...>
#         [-DEXACT=<file>] [-DARGS=<arg;...>]
#         [-DPACK=<subfolder> -DVELKPACK=<velkpack>] [-DCONTENTS=<file>]
#         [-DPRODUCES=<png> [-DPROBE=<x,y;...> -DPNG_PROBE=<velk_png_probe>]]
#         [-DREPEAT=ON]
#         -P RunScriptTest.cmake
#
# The game is copied to a scratch directory first, so it may write files.
# Without ARGS the runner starts inside the game's directory with no
# arguments; with ARGS it starts in the scratch directory with those
# arguments, "@GAME@" standing for the game's directory. Its
# standard output and standard error are checked together: every EXPECT
# pattern must match, no REJECT pattern may; EXACT names a file whose text must
# equal the standard error exactly. PACK names a subfolder of the game that is
# packed into the copy's contents.dat and removed from it; CONTENTS is a file
# copied in as contents.dat. PRODUCES is a PNG file the run must write;
# the colours PNG_PROBE reads at the PROBE points join the output the
# patterns are matched against.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/ DESTINATION ${WORK}/game)
if(PACK)
    execute_process(COMMAND ${VELKPACK} create ${WORK}/game/contents.dat ${WORK}/game/${PACK}
        RESULT_VARIABLE packed)
    if(NOT packed EQUAL 0)
        message(FATAL_ERROR "velkpack could not pack ${PACK}")
    endif()
    file(REMOVE_RECURSE ${WORK}/game/${PACK})
endif()
if(CONTENTS)
    file(COPY_FILE ${CONTENTS} ${WORK}/game/contents.dat)
endif()
# Each test gets its own runtime directory, so the single-instance locks of
# tests running side by side do not meet.
file(MAKE_DIRECTORY ${WORK}/runtime)
set(ENV{XDG_RUNTIME_DIR} ${WORK}/runtime)
# Games that open windows use the test run's Xvfb ("DISPLAY PID" in the file).
if(DEFINED ENV{VELK_TEST_DISPLAY_FILE})
    file(READ $ENV{VELK_TEST_DISPLAY_FILE} display_state)
    string(REGEX MATCH "^[^ \n]+" display "${display_state}")
    set(ENV{DISPLAY} ${display})
endif()
set(ENV{XDG_DATA_HOME} ${WORK}/data)
set(ENV{VELKBOX} ${RUNNER})

set(directory ${WORK}/game)
set(arguments "")
if(ARGS)
    set(directory ${WORK})
    string(REPLACE "@GAME@" "${WORK}/game" arguments "${ARGS}")
endif()

if(PRODUCES)
    file(REMOVE ${WORK}/${PRODUCES})
endif()
if(WRITES)
    file(REMOVE ${WORK}/${WRITES})
endif()
# REPEAT plays the game once more before the run that is checked, with the
# same data folder: what the first play saved is there for the second.
if(REPEAT)
    execute_process(
        COMMAND ${RUNNER} ${arguments}
        WORKING_DIRECTORY ${directory}
        RESULT_VARIABLE first
        OUTPUT_QUIET ERROR_QUIET
        TIMEOUT 120)
    if(NOT "${first}" STREQUAL "${EXIT}")
        message(SEND_ERROR "the first play ended with ${first}, expected ${EXIT}")
    endif()
endif()
execute_process(
    COMMAND ${RUNNER} ${arguments}
    WORKING_DIRECTORY ${directory}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors
    TIMEOUT 120)

set(all "${output}${errors}")
set(failed FALSE)
if(PRODUCES AND PROBE AND EXISTS ${WORK}/${PRODUCES})
    execute_process(COMMAND ${PNG_PROBE} ${PRODUCES} ${PROBE}
        WORKING_DIRECTORY ${WORK}
        OUTPUT_VARIABLE probed
        ERROR_VARIABLE probed)
    string(APPEND output "${probed}")
    string(APPEND all "${probed}")
endif()
if(NOT "${result}" STREQUAL "${EXIT}")
    message(SEND_ERROR "exit code ${result}, expected ${EXIT}")
    set(failed TRUE)
endif()
foreach(pattern IN LISTS EXPECT)
    if(NOT all MATCHES "${pattern}")
        message(SEND_ERROR "output does not match: ${pattern}")
        set(failed TRUE)
    endif()
endforeach()
foreach(pattern IN LISTS REJECT)
    if(all MATCHES "${pattern}")
        message(SEND_ERROR "output must not match: ${pattern}")
        set(failed TRUE)
    endif()
endforeach()
# A PNG file the run must have written (relative to the test's directory).
if(PRODUCES)
    set(produced ${WORK}/${PRODUCES})
    if(NOT EXISTS ${produced})
        message(SEND_ERROR "${PRODUCES} was not written")
        set(failed TRUE)
    else()
        file(READ ${produced} signature LIMIT 8 HEX)
        if(NOT signature STREQUAL "89504e470d0a1a0a")
            message(SEND_ERROR "${PRODUCES} is not a PNG file")
            set(failed TRUE)
        endif()
    endif()
endif()
# A text file the run must have written, its whole text matching WRITTEN.
if(WRITES)
    if(NOT EXISTS ${WORK}/${WRITES})
        message(SEND_ERROR "${WRITES} was not written")
        set(failed TRUE)
    else()
        file(READ ${WORK}/${WRITES} written)
        if(NOT written MATCHES "^${WRITTEN}$")
            message(SEND_ERROR "${WRITES} does not match ${WRITTEN}:\n${written}")
            set(failed TRUE)
        endif()
    endif()
endif()
if(EXACT)
    file(READ ${EXACT} expected)
    if(NOT errors STREQUAL expected)
        message(SEND_ERROR "standard error differs from ${EXACT}")
        set(failed TRUE)
    endif()
endif()
if(failed)
    message("---- standard output ----\n${output}\n---- standard error ----\n${errors}")
endif()
