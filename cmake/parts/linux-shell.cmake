# The webview shell's Linux backend: GTK3 on X11 and WebKitGTK 4.1 (with libsoup 3).
find_package(Threads REQUIRED)
target_link_libraries(velmora_core PUBLIC Threads::Threads)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
    pkg_check_modules(WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
    # The display's OpenGL renderer, read once to keep the web views off a GPU path with no GPU.
    pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
    # The drag selection's owner, watched so a window shaped to what it draws still takes drops.
    pkg_check_modules(XFIXES REQUIRED IMPORTED_TARGET xfixes)
    target_link_libraries(velmora_core PRIVATE PkgConfig::GTK3 PkgConfig::WEBKITGTK PkgConfig::EPOXY PkgConfig::XFIXES)
endif()
