# The sample checker on samples/Samples.md, which holds one block that
# matches its file and four faults: a script block without a file, a block
# edited apart from its file, a block of a file that does not exist, and a
# file of the samples' folder that no block shows. The
# checker must fail and name each fault with its line; the block that
# matches must not be reported.
#
#   cmake -DCHECKER=<CheckMarkdownSamples.cmake> -DROOT=<tests/guide> -P CheckerCatchesBrokenSamples.cmake

execute_process(
    COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DMARKDOWN=samples/Samples.md -DSHOWN=samples
        -P ${CHECKER}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
set(failed FALSE)
if(result EQUAL 0)
    message(SEND_ERROR "the checker passed broken samples")
    set(failed TRUE)
endif()
foreach(expected
        "samples/Samples.md:1: a lua block without a <!-- file: ... --> marker"
        "samples/Samples.md:17: the block differs from samples/Broken.lua: line 2 of the file is \"app:Startup\\(\\)\", the block has \"app:StartUp\\(\\)\""
        "samples/Samples.md:30: samples/Gone.scene does not exist"
        "samples:0: samples/Unshown.lua is not shown in samples/Samples.md"
        "4 code sample\\(s\\) do not match")
    if(NOT output MATCHES "${expected}")
        message(SEND_ERROR "the checker's output lacks: ${expected}")
        set(failed TRUE)
    endif()
endforeach()
if(output MATCHES "Good.lua")
    message(SEND_ERROR "the checker reported the matching sample")
    set(failed TRUE)
endif()
if(failed)
    message("---- checker output ----\n${output}")
endif()
