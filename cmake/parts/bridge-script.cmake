# The page side of the Linux bridge is kept as JavaScript files (so they are linted and tested as
# such) and compiled into the host as strings: the page's globals and the host's side of the page
# (both shared with the Windows build), and the host's isolated world.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(bridge_page_script "${CMAKE_SOURCE_DIR}/src/platform/page_bridge.js")
    set(bridge_host_script "${CMAKE_SOURCE_DIR}/src/platform/page_bridge_host.js")
    set(bridge_world_script "${CMAKE_SOURCE_DIR}/src/platform/linux/webkit_bridge_world.js")
    file(READ "${bridge_page_script}" VELMORA_BRIDGE_JS)
    file(READ "${bridge_host_script}" VELMORA_BRIDGE_HOST_JS)
    file(READ "${bridge_world_script}" VELMORA_BRIDGE_WORLD_JS)
    # file(READ) alone would leave an edited script out of the next build.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
        "${bridge_page_script}" "${bridge_host_script}" "${bridge_world_script}")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/templates/webkit_bridge_source.h.in"
        "${CMAKE_BINARY_DIR}/generated/webkit_bridge_source.h" @ONLY)
    target_include_directories(velmora_core PRIVATE "${CMAKE_BINARY_DIR}/generated")
endif()
