# Client policy, program launcher, links and media download: ICU for Unicode case and properties,
# libcurl for the in-process download (portable), GIO for the XDG application entries and the
# default-handler launch (Linux backend only).
pkg_check_modules(VELMORA_ICU REQUIRED IMPORTED_TARGET icu-uc)
pkg_check_modules(VELMORA_CURL REQUIRED IMPORTED_TARGET libcurl)
target_link_libraries(velmora_core PRIVATE PkgConfig::VELMORA_ICU PkgConfig::VELMORA_CURL)
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
    pkg_check_modules(VELMORA_GIO REQUIRED IMPORTED_TARGET gio-2.0 gio-unix-2.0)
    target_link_libraries(velmora_core PRIVATE PkgConfig::VELMORA_GIO)
endif()
