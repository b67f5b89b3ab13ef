# Fails while the committed script reference differs from the one the build
# wrote from the binding packages.
#   cmake -DBUILT=<build>/docs/lua-api.md -DCOMMITTED=<source>/docs/lua-api.md -P CompareReference.cmake
if(NOT EXISTS "${BUILT}")
    message(FATAL_ERROR "${BUILT} was not written: build the lua_api_reference target")
endif()
file(READ "${BUILT}" built)
file(READ "${COMMITTED}" committed)
if(NOT built STREQUAL committed)
    message(FATAL_ERROR "docs/lua-api.md is out of date with the binding packages: "
                        "copy ${BUILT} over ${COMMITTED}")
endif()
message(STATUS "docs/lua-api.md matches the binding packages")
