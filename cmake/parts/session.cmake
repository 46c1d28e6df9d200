# Session credential (Secret Service), autostart entry and registry stand-in.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(LIBSECRET REQUIRED IMPORTED_TARGET libsecret-1)
    target_link_libraries(velmora_core PRIVATE PkgConfig::LIBSECRET)
endif()
