# velkpack round trip: a tree packed twice gives the same bytes, lists as
# expected and extracts back to the same tree; damaged or escaping bundles
# fail without writing outside the target.
#
#   cmake -DVELKPACK=<velkpack> -DDATA=<tests/data/bundles> -DEXPECTED_LIST=<file>
#         -DWORK=<scratch dir> -P VelkpackTest.cmake

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(run expected_exit)
    execute_process(COMMAND ${VELKPACK} ${ARGN}
        WORKING_DIRECTORY ${WORK}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE errors)
    if(NOT result STREQUAL expected_exit)
        message(FATAL_ERROR "velkpack ${ARGN}: exit ${result}, expected ${expected_exit}\n"
            "${output}${errors}")
    endif()
    set(output "${output}" PARENT_SCOPE)
    set(errors "${errors}" PARENT_SCOPE)
endfunction()

# The source tree, with an empty directory git cannot hold; a second copy made
# in another order must pack to the same bytes.
file(COPY ${DATA}/tree/ DESTINATION ${WORK}/tree)
file(MAKE_DIRECTORY ${WORK}/tree/empty)
file(MAKE_DIRECTORY ${WORK}/copy/textures ${WORK}/copy/empty)
file(COPY ${DATA}/tree/textures/ DESTINATION ${WORK}/copy/textures)
file(COPY ${DATA}/tree/levels ${DATA}/tree/Main.lua ${DATA}/tree/.attributes
    DESTINATION ${WORK}/copy)

run(0 create first.dat tree)
run(0 create second.dat copy)
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first.dat ${WORK}/second.dat
    RESULT_VARIABLE different)
if(different)
    message(FATAL_ERROR "the same tree packed to different bytes")
endif()

run(0 list first.dat)
file(READ ${EXPECTED_LIST} expected)
if(NOT output STREQUAL expected)
    message(FATAL_ERROR "listing differs from ${EXPECTED_LIST}:\n${output}")
endif()

run(0 extract first.dat extracted)
execute_process(COMMAND diff -r ${WORK}/tree ${WORK}/extracted
    RESULT_VARIABLE different OUTPUT_VARIABLE differences)
if(different)
    message(FATAL_ERROR "extracted tree differs:\n${differences}")
endif()

# A bundle packed inside its own tree does not contain itself.
run(0 create tree/contents.dat tree)
run(0 list tree/contents.dat)
if(output MATCHES "contents.dat")
    message(FATAL_ERROR "the bundle packed itself:\n${output}")
endif()

# Names that differ only in letter case would be one entry.
file(WRITE ${WORK}/clash/readme.txt "a")
file(WRITE ${WORK}/clash/README.txt "b")
run(1 create clash.dat clash)
if(EXISTS ${WORK}/clash.dat OR NOT errors MATCHES "differ only in letter case")
    message(FATAL_ERROR "a letter-case clash was packed:\n${errors}")
endif()

# Names leading out of the target are refused; the others are extracted.
file(MAKE_DIRECTORY ${WORK}/jail)
run(1 extract ${DATA}/escaping.dat jail/inside)
if(EXISTS ${WORK}/jail/escape.txt OR NOT EXISTS ${WORK}/jail/inside/inside.txt
   OR NOT errors MATCHES "refusing '../escape.txt'")
    message(FATAL_ERROR "extracting an escaping name:\n${errors}")
endif()

# A colon is an ordinary character: a name with one after its ".." parts is
# refused like any other escaping name.
file(MAKE_DIRECTORY ${WORK}/colon-jail)
run(1 extract ${DATA}/escaping-colon.dat colon-jail/inside)
file(GLOB jailed RELATIVE ${WORK}/colon-jail ${WORK}/colon-jail/*)
if(NOT jailed STREQUAL "inside" OR NOT EXISTS ${WORK}/colon-jail/inside/inside.txt
   OR NOT errors MATCHES "refusing 'up/../../escape:txt'")
    message(FATAL_ERROR "extracting an escaping name with a colon (${jailed}):\n${errors}")
endif()

run(1 list ${DATA}/malformed/entry-count-larger-than-file.dat)
if(NOT errors MATCHES "entries do not fit in the file")
    message(FATAL_ERROR "damaged bundle not reported:\n${errors}")
endif()
run(1 create nowhere/out.dat tree)
run(2 unpack first.dat)
