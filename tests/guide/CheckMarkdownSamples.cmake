# Checks that the code shown in Markdown files is the code that runs.
#
#   cmake -DROOT=<folder> -DMARKDOWN=<file;...> [-DSHOWN=<folder>]
#         -P CheckMarkdownSamples.cmake
#
# A fenced block preceded on the line before by a marker
#     <!-- file: docs/guide/step01-window/Main.lua -->
# must hold exactly the text of that file (a path relative to ROOT). Every
# block whose language is "lua" or "scene" must carry such a marker, so no
# script or scene in the documents escapes the tests that play those files.
# With SHOWN, every .lua, .scene, .sh, .txt and .attributes file under that
# folder (relative to ROOT) must be shown by one of the documents.
# Each fault is reported with its document and line; any fault fails.

cmake_minimum_required(VERSION 3.20)

set(faults 0)
set(shown "")

function(report document line text)
    message("${document}:${line}: ${text}")
    math(EXPR count "${faults} + 1")
    set(faults ${count} PARENT_SCOPE)
endfunction()

# The line number of an offset into the text.
function(line_of text offset out)
    string(SUBSTRING "${text}" 0 ${offset} before)
    string(REGEX MATCHALL "\n" breaks "${before}")
    list(LENGTH breaks count)
    math(EXPR line "${count} + 1")
    set(${out} ${line} PARENT_SCOPE)
endfunction()

# The first line on which two texts differ, with both versions of it.
function(first_difference a b out)
    set(line 1)
    while(TRUE)
        string(FIND "${a}" "\n" ea)
        string(FIND "${b}" "\n" eb)
        if(ea EQUAL -1)
            set(la "${a}")
        else()
            string(SUBSTRING "${a}" 0 ${ea} la)
        endif()
        if(eb EQUAL -1)
            set(lb "${b}")
        else()
            string(SUBSTRING "${b}" 0 ${eb} lb)
        endif()
        if(NOT la STREQUAL lb OR ea EQUAL -1 OR eb EQUAL -1)
            set(${out} "line ${line} of the file is \"${lb}\", the block has \"${la}\"" PARENT_SCOPE)
            return()
        endif()
        math(EXPR ea "${ea} + 1")
        math(EXPR eb "${eb} + 1")
        string(SUBSTRING "${a}" ${ea} -1 a)
        string(SUBSTRING "${b}" ${eb} -1 b)
        math(EXPR line "${line} + 1")
    endwhile()
endfunction()

foreach(document IN LISTS MARKDOWN)
    file(READ ${ROOT}/${document} text)
    # A leading line break lets a fence on the first line be found like the others.
    set(text "\n${text}")
    set(offset 0)
    while(TRUE)
        string(SUBSTRING "${text}" ${offset} -1 rest)
        string(FIND "${rest}" "\n```" fence)
        if(fence EQUAL -1)
            break()
        endif()
        math(EXPR open "${offset} + ${fence} + 1")
        line_of("${text}" ${open} line)
        math(EXPR line "${line} - 1")
        # The opening fence's language, up to the end of its line.
        math(EXPR after "${open} + 3")
        string(SUBSTRING "${text}" ${after} -1 rest)
        string(FIND "${rest}" "\n" end)
        string(SUBSTRING "${rest}" 0 ${end} language)
        string(STRIP "${language}" language)
        math(EXPR start "${after} + ${end} + 1")
        # The body runs to the closing fence at the start of a line.
        string(SUBSTRING "${text}" ${start} -1 rest)
        if(rest MATCHES "^```")
            set(close 0)
            set(body "")
        else()
            string(FIND "${rest}" "\n```" close)
            if(close EQUAL -1)
                report(${document} ${line} "the block is never closed")
                break()
            endif()
            math(EXPR length "${close} + 1")
            string(SUBSTRING "${rest}" 0 ${length} body)
            math(EXPR close "${close} + 1")
        endif()
        # Past the closing fence's line.
        math(EXPR closing "${start} + ${close}")
        string(SUBSTRING "${text}" ${closing} -1 rest)
        string(FIND "${rest}" "\n" end)
        if(end EQUAL -1)
            string(LENGTH "${text}" offset)
        else()
            math(EXPR offset "${closing} + ${end}")
        endif()
        # The marker is the line just before the opening fence.
        math(EXPR before_length "${open} - 1")
        string(SUBSTRING "${text}" 0 ${before_length} before)
        if(before MATCHES "\n<!-- file: ([^ \n]+) -->$")
            set(path ${CMAKE_MATCH_1})
            list(APPEND shown ${path})
            if(NOT EXISTS ${ROOT}/${path})
                report(${document} ${line} "${path} does not exist")
            else()
                file(READ ${ROOT}/${path} expected)
                if(NOT body STREQUAL expected)
                    first_difference("${body}" "${expected}" where)
                    report(${document} ${line} "the block differs from ${path}: ${where}")
                endif()
            endif()
        elseif(language STREQUAL "lua" OR language STREQUAL "scene")
            report(${document} ${line} "a ${language} block without a <!-- file: ... --> marker")
        endif()
    endwhile()
endforeach()

if(SHOWN)
    file(GLOB_RECURSE files RELATIVE ${ROOT}
        ${ROOT}/${SHOWN}/*.lua ${ROOT}/${SHOWN}/*.scene ${ROOT}/${SHOWN}/*.sh
        ${ROOT}/${SHOWN}/*.txt ${ROOT}/${SHOWN}/.attributes ${ROOT}/${SHOWN}/*/.attributes
        ${ROOT}/${SHOWN}/*/*/.attributes)
    list(SORT files)
    foreach(path IN LISTS files)
        if(NOT path IN_LIST shown)
            report(${SHOWN} 0 "${path} is not shown in ${MARKDOWN}")
        endif()
    endforeach()
endif()

if(faults GREATER 0)
    message(FATAL_ERROR "${faults} code sample(s) do not match their files")
endif()
