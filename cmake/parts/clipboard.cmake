# Clipboard, keyboard automation, screen capture and file reading.
find_package(JPEG REQUIRED)
find_package(PNG REQUIRED)
target_link_libraries(velmora_core PRIVATE JPEG::JPEG PNG::PNG)

if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(VELMORA_CLIPBOARD_X11 REQUIRED IMPORTED_TARGET x11 xtst xcb xcb-randr)
    pkg_check_modules(VELMORA_CLIPBOARD_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
    target_link_libraries(velmora_core PRIVATE PkgConfig::VELMORA_CLIPBOARD_X11 PkgConfig::VELMORA_CLIPBOARD_GTK)
endif()
