# Script bindings are generated from tolua++ package files at build time; the
# generated sources live in the build tree only.

find_program(TOLUA_EXECUTABLE NAMES tolua++5.1 tolua++ REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)

set(VELK_TOLUA_HOOKS ${CMAKE_CURRENT_LIST_DIR}/tolua_hooks.lua)
set(VELK_TOLUA_REFERENCE ${CMAKE_CURRENT_LIST_DIR}/tolua_reference.lua)
set(VELK_REFERENCE_JOIN ${CMAKE_CURRENT_LIST_DIR}/JoinReference.cmake)

add_library(tolua STATIC IMPORTED GLOBAL)
set_target_properties(tolua PROPERTIES
    IMPORTED_LOCATION ${TOLUA_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${TOLUA_INCLUDE_DIR}
    INTERFACE_LINK_LIBRARIES PkgConfig::LUA)

# velk_add_bindings(<target> <package-name> <main.pkg> [DEPENDS extra.pkg ...])
# Generates <package-name>Bindings.cpp/.hpp from the package file and adds them
# to <target>. The package's open function is tolua_<package-name>_open.
function(velk_add_bindings target name pkg)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/bindings)
    set(out_cpp ${out_dir}/${name}Bindings.cpp)
    set(out_hpp ${out_dir}/${name}Bindings.hpp)
    get_filename_component(pkg_abs ${pkg} ABSOLUTE)
    get_filename_component(pkg_dir ${pkg_abs} DIRECTORY)
    add_custom_command(
        OUTPUT ${out_cpp} ${out_hpp}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${TOLUA_EXECUTABLE} -L ${VELK_TOLUA_HOOKS} -n ${name} -o ${out_cpp} -H ${out_hpp} ${pkg_abs}
        WORKING_DIRECTORY ${pkg_dir}
        DEPENDS ${pkg_abs} ${ARG_DEPENDS} ${VELK_TOLUA_HOOKS}
        COMMENT "Generating script bindings ${name} from ${pkg}"
        VERBATIM)
    target_sources(${target} PRIVATE ${out_cpp})
    # The generator's output is not ours to keep warning-clean.
    set_source_files_properties(${out_cpp} PROPERTIES COMPILE_OPTIONS
        "-Wno-unused-parameter;-Wno-unused-variable;-Wno-unused-but-set-variable;-Wno-write-strings;-Wno-cast-function-type")
    target_include_directories(${target} PRIVATE ${out_dir})

    # The package's part of the game developer's reference, parsed by the
    # same generator.
    set(out_md ${out_dir}/${name}.md)
    file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${pkg_abs})
    add_custom_command(
        OUTPUT ${out_md}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND ${TOLUA_EXECUTABLE} -L ${VELK_TOLUA_REFERENCE} -E out=${out_md} -E source=${source} ${pkg_abs}
        WORKING_DIRECTORY ${pkg_dir}
        DEPENDS ${pkg_abs} ${ARG_DEPENDS} ${VELK_TOLUA_REFERENCE}
        COMMENT "Writing the script reference of ${name}"
        VERBATIM)
    set_property(GLOBAL APPEND PROPERTY VELK_REFERENCE_PARTS ${out_md})
endfunction()

# velk_add_api_reference(<output.md>)
# Joins the reference parts of every package bound so far, in binding order,
# into one document, written on every build (target lua_api_reference).
function(velk_add_api_reference output)
    get_property(parts GLOBAL PROPERTY VELK_REFERENCE_PARTS)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} "-DPARTS=${parts}" -DOUTPUT=${output} -P ${VELK_REFERENCE_JOIN}
        DEPENDS ${parts} ${VELK_REFERENCE_JOIN}
        COMMENT "Joining the script reference"
        VERBATIM)
    add_custom_target(lua_api_reference ALL DEPENDS ${output})
endfunction()
