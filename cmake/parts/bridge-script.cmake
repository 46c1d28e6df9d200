# The page side of the Linux bridge is kept as a JavaScript file (so it is linted and tested as
# one) and compiled into the host as a string.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    set(bridge_script "${CMAKE_SOURCE_DIR}/src/platform/linux/webkit_bridge.js")
    file(READ "${bridge_script}" VELMORA_BRIDGE_JS)
    # file(READ) alone would leave an edited script out of the next build.
    set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${bridge_script}")
    configure_file("${CMAKE_SOURCE_DIR}/cmake/templates/webkit_bridge_source.h.in"
        "${CMAKE_BINARY_DIR}/generated/webkit_bridge_source.h" @ONLY)
    target_include_directories(velmora_core PRIVATE "${CMAKE_BINARY_DIR}/generated")
endif()
