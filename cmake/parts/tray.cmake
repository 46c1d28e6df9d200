# The tray icon on X11 (GTK 3).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
    target_link_libraries(velmora_core PUBLIC PkgConfig::GTK3)
endif()
