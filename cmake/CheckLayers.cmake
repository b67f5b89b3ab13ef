# Checks the link graph written by velk_layer_order() (cmake/Layers.cmake):
#   cmake -DGRAPH=<build>/link-graph.cmake -P CheckLayers.cmake
# Fails, naming every offending link, when a library links one that is not
# below it (every cycle has such a link), when a platform library reaches
# above the layer it implements or another platform, when anything but the
# top links a platform, or when a library has no place in the order.
cmake_minimum_required(VERSION 3.25)

if(NOT GRAPH OR NOT EXISTS "${GRAPH}")
    message(FATAL_ERROR "No link graph '${GRAPH}': configure the project first")
endif()
include(${GRAPH})

# Rank of every layer; a platform library is placed on the layer it
# implements and may link that layer and the ones below.
set(rank 0)
foreach(layer IN LISTS VELK_LAYERS)
    set(rank_${layer} ${rank})
    math(EXPR rank "${rank} + 1")
endforeach()
set(platform_libraries)
foreach(entry IN LISTS VELK_PLATFORMS)
    string(REPLACE ":" ";" pair "${entry}")
    list(GET pair 0 platform)
    list(GET pair 1 implemented)
    if(NOT DEFINED rank_${implemented})
        message(FATAL_ERROR "Platform library ${platform} implements '${implemented}', "
                            "which is not a layer")
    endif()
    list(APPEND platform_libraries ${platform})
    set(implements_${platform} ${implemented})
endforeach()

set(problems)
set(link_count 0)
foreach(library IN LISTS VELK_LIBRARIES)
    if(library IN_LIST VELK_TOP)
        continue()
    endif()
    if(library IN_LIST platform_libraries)
        set(kind platform)
        set(ceiling ${rank_${implements_${library}}})
    elseif(DEFINED rank_${library})
        set(kind layer)
        math(EXPR ceiling "${rank_${library}} - 1")
    else()
        list(APPEND problems "${library} has no place in the layer order")
        continue()
    endif()
    foreach(link IN LISTS VELK_LINKS_${library})
        math(EXPR link_count "${link_count} + 1")
        if(link IN_LIST platform_libraries)
            list(APPEND problems "${library} links the platform library ${link}, which only the top links")
        elseif(NOT DEFINED rank_${link} OR rank_${link} GREATER ceiling)
            if(kind STREQUAL "platform")
                list(APPEND problems "${library} links ${link}, above ${implements_${library}}, the layer it implements")
            else()
                list(APPEND problems "${library} links ${link}, which is not below it")
            endif()
        endif()
    endforeach()
endforeach()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Links against the layer order:\n  ${text}")
endif()
list(LENGTH VELK_LIBRARIES library_count)
message(STATUS "${library_count} libraries, ${link_count} links, all one way")
