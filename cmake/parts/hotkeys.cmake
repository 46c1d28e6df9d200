# Global shortcuts on X11.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
    target_link_libraries(velmora_core PUBLIC PkgConfig::X11)
endif()
