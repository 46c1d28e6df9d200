# The Windows web views, included by the Windows build once velmora_windows_core and the test
# program exist: the page's bridge scripts compiled into the core as strings, and the stand-in
# WebView2 runtime the tests load from a fixed-version folder.

set(bridge_page_script "${CMAKE_SOURCE_DIR}/src/platform/page_bridge.js")
set(bridge_host_script "${CMAKE_SOURCE_DIR}/src/platform/page_bridge_host.js")
set(bridge_relay_script "${CMAKE_SOURCE_DIR}/src/platform/windows/webview2_bridge_relay.js")
file(READ "${bridge_page_script}" VELMORA_BRIDGE_JS)
file(READ "${bridge_host_script}" VELMORA_BRIDGE_HOST_JS)
file(READ "${bridge_relay_script}" VELMORA_BRIDGE_RELAY_JS)
# file(READ) alone would leave an edited script out of the next build.
set_property(DIRECTORY "${CMAKE_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${bridge_page_script}" "${bridge_host_script}" "${bridge_relay_script}")
configure_file("${CMAKE_SOURCE_DIR}/cmake/templates/webview2_bridge_source.h.in"
    "${CMAKE_BINARY_DIR}/generated/webview2_bridge_source.h" @ONLY)
target_include_directories(velmora_windows_core PRIVATE "${CMAKE_BINARY_DIR}/generated")
target_link_libraries(velmora_windows_core PUBLIC shlwapi)

# The stand-in runtime: the library a fixed-version folder holds, in the place the loader looks.
set(fake_webview2_folder "${windows_bin_dir}/fake-webview2")
add_library(velmora_fake_webview2 SHARED "${CMAKE_SOURCE_DIR}/tests/windows/fake_webview2/fake_runtime.cpp")
target_include_directories(velmora_fake_webview2 PRIVATE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/tests/windows")
target_compile_definitions(velmora_fake_webview2 PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(velmora_fake_webview2 PRIVATE velmora_warnings ole32 user32)
target_link_options(velmora_fake_webview2 PRIVATE ${windows_static_link})
set_target_properties(velmora_fake_webview2 PROPERTIES PREFIX "" OUTPUT_NAME EmbeddedBrowserWebView
    RUNTIME_OUTPUT_DIRECTORY "${fake_webview2_folder}/EBWebView/x64"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/fake-webview2-import")
add_dependencies(velmora_windows_tests velmora_fake_webview2)
target_compile_definitions(velmora_windows_tests PRIVATE VELMORA_FAKE_WEBVIEW2_FOLDER="${fake_webview2_folder}")
