# Script bindings are generated from tolua++ package files at build time; the
# generated sources live in the build tree only.

find_program(TOLUA_EXECUTABLE NAMES tolua++5.1 tolua++ REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
find_library(TOLUA_LIBRARY NAMES tolua++5.1 REQUIRED)

set(VELK_TOLUA_HOOKS ${CMAKE_CURRENT_LIST_DIR}/tolua_hooks.lua)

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
endfunction()
