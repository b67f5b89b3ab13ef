# The engine's libraries form one-way layers. velk_layer_order() states the
# order once, from the bottom:
#
#   velk_layer_order(LAYERS <lib>...            libraries, lowest first
#                    PLATFORMS <lib>:<layer>... platform libraries and the
#                                               highest layer whose interfaces
#                                               each implements
#                    TOP <lib>...)              what composes everything
#
# A layer library links only layers below it; a platform library links only
# layers up to the one it implements, never another platform; only the top
# links platforms. At the end of the calling directory the order and every
# library's direct links (LINK_LIBRARIES and INTERFACE_LINK_LIBRARIES of each
# library target defined in that directory tree) are written to
# ${CMAKE_BINARY_DIR}/link-graph.cmake, which cmake/CheckLayers.cmake checks
# (the layers test).

function(velk_layer_order)
    cmake_parse_arguments(ARG "" "" "LAYERS;PLATFORMS;TOP" ${ARGN})
    set_property(DIRECTORY PROPERTY VELK_LAYERS ${ARG_LAYERS})
    set_property(DIRECTORY PROPERTY VELK_PLATFORMS ${ARG_PLATFORMS})
    set_property(DIRECTORY PROPERTY VELK_TOP ${ARG_TOP})
    cmake_language(DEFER CALL velk_write_link_graph)
endfunction()

function(_velk_collect_libraries directory out)
    set(libraries)
    get_property(targets DIRECTORY ${directory} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "_LIBRARY$")
            list(APPEND libraries ${target})
        endif()
    endforeach()
    get_property(subdirectories DIRECTORY ${directory} PROPERTY SUBDIRECTORIES)
    foreach(subdirectory IN LISTS subdirectories)
        _velk_collect_libraries(${subdirectory} more)
        list(APPEND libraries ${more})
    endforeach()
    set(${out} ${libraries} PARENT_SCOPE)
endfunction()

function(velk_write_link_graph)
    _velk_collect_libraries(${CMAKE_CURRENT_SOURCE_DIR} libraries)
    get_property(layers DIRECTORY PROPERTY VELK_LAYERS)
    get_property(platforms DIRECTORY PROPERTY VELK_PLATFORMS)
    get_property(top DIRECTORY PROPERTY VELK_TOP)
    string(APPEND graph
        "set(VELK_LAYERS \"${layers}\")\n"
        "set(VELK_PLATFORMS \"${platforms}\")\n"
        "set(VELK_TOP \"${top}\")\n"
        "set(VELK_LIBRARIES \"${libraries}\")\n")
    foreach(library IN LISTS libraries)
        set(links)
        foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
            get_target_property(values ${library} ${property})
            foreach(value IN LISTS values)
                # A static library's private links reach its users as
                # $<LINK_ONLY:...>: a link all the same.
                string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" value "${value}")
                if(value IN_LIST libraries AND NOT value IN_LIST links)
                    list(APPEND links ${value})
                endif()
            endforeach()
        endforeach()
        string(APPEND graph "set(VELK_LINKS_${library} \"${links}\")\n")
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/link-graph.cmake "${graph}")
endfunction()
