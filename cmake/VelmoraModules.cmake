# Every folder under src/ is one module: an OBJECT library with its own
# dependencies.  All modules together form the single static library
# velmora_core; a test links only the modules it needs, so a test of the
# geometry code does not need the scenes to build or link.

set_property(GLOBAL PROPERTY VELMORA_MODULES "")

# velmora_module(NAME SOURCES files... [DEPENDS modules...] [LIBRARIES targets...])
function(velmora_module name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
    add_library(velmora_${name} OBJECT ${ARG_SOURCES})
    target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    # Object libraries pass on usage requirements only; the objects of the
    # dependencies are linked by velmora_link_modules.
    foreach(dep IN LISTS ARG_DEPENDS)
        target_link_libraries(velmora_${name} PUBLIC velmora_${dep})
    endforeach()
    target_link_libraries(velmora_${name} PUBLIC ${ARG_LIBRARIES})
    set_property(TARGET velmora_${name} PROPERTY VELMORA_DEPENDS "${ARG_DEPENDS}")
    set_property(GLOBAL APPEND PROPERTY VELMORA_MODULES ${name})
endfunction()

# All modules reachable from the given ones, each once.
function(velmora_module_closure out)
    set(result "")
    set(pending ${ARGN})
    while(pending)
        list(POP_FRONT pending m)
        if(NOT m IN_LIST result)
            list(APPEND result ${m})
            get_property(deps TARGET velmora_${m} PROPERTY VELMORA_DEPENDS)
            list(APPEND pending ${deps})
        endif()
    endwhile()
    set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links the objects and usage requirements of the given modules (and what
# they depend on) into target.
function(velmora_link_modules target)
    velmora_module_closure(mods ${ARGN})
    foreach(m IN LISTS mods)
        target_link_libraries(${target} PRIVATE velmora_${m})
    endforeach()
endfunction()
