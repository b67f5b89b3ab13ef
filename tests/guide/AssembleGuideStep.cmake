# Builds the game of one step of the guide: the guide's step folders
# (docs/guide/stepNN-name) hold only the files each step adds or changes,
# so the game of a step is every step folder up to it, copied in order over
# one another. The shell scripts of a step are tools run beside the game
# and are left out.
#
#   cmake -DGUIDE=<docs/guide> -DSTEP=<stepNN-name> -DOUT=<folder>
#         -P AssembleGuideStep.cmake

cmake_policy(VERSION 3.20)

function(velk_assemble_guide_step guide step out)
    file(REMOVE_RECURSE ${out})
    file(MAKE_DIRECTORY ${out})
    file(GLOB folders LIST_DIRECTORIES true RELATIVE ${guide} ${guide}/step*)
    list(SORT folders)
    if(NOT step IN_LIST folders)
        message(FATAL_ERROR "the guide has no step ${step}")
    endif()
    foreach(folder IN LISTS folders)
        # Copied file by file: file(COPY) skips a file whose copy has the
        # same time stamp, and a fresh checkout gives every step's Main.lua
        # the same one.
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${guide}/${folder}
            ${guide}/${folder}/*)
        foreach(file IN LISTS files)
            if(NOT file MATCHES "\\.sh$")
                get_filename_component(parent ${out}/${file} DIRECTORY)
                file(MAKE_DIRECTORY ${parent})
                file(COPY_FILE ${guide}/${folder}/${file} ${out}/${file})
            endif()
        endforeach()
        if(folder STREQUAL step)
            break()
        endif()
    endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
    velk_assemble_guide_step(${GUIDE} ${STEP} ${OUT})
endif()
