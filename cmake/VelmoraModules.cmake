# Every folder under src/ is one static library, velmora_<folder>, linked to
# the folders it builds on with target_link_libraries. Dependencies point one
# way: platform, then gpu, geometry, assets and shaders, then app and scenes,
# then shell.

# velmora_library(NAME SOURCES files... [DEPENDS folders...] [LIBRARIES targets...])
function(velmora_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
    add_library(velmora_${name} STATIC ${ARG_SOURCES})
    target_include_directories(velmora_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    list(TRANSFORM ARG_DEPENDS PREPEND velmora_)
    target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPENDS} ${ARG_LIBRARIES})
endfunction()
