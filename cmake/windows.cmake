# The Windows cross-build, included by the top-level list when the toolchain targets Windows.

# The program's manifest goes in as a resource.
enable_language(RC)
set(velmora_windows_manifest "${CMAKE_SOURCE_DIR}/src/platform/windows/manifest.rc")
set_source_files_properties("${velmora_windows_manifest}" PROPERTIES
    OBJECT_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/windows/velmora.manifest")
add_library(velmora_warnings INTERFACE)
target_compile_options(velmora_warnings INTERFACE -Wall -Wextra -Wpedantic $<$<BOOL:${VELMORA_WERROR}>:-Werror>)

# Brotli's decoder for the target, from Debian's source package, built into this build folder when
# it is not there yet.
set(velmora_brotli "${CMAKE_BINARY_DIR}/brotli")
execute_process(
    COMMAND "${CMAKE_SOURCE_DIR}/scripts/build-windows-brotli.sh" "${velmora_brotli}" "${CMAKE_TOOLCHAIN_FILE}"
    RESULT_VARIABLE brotli_result)
if(NOT brotli_result EQUAL 0)
    message(FATAL_ERROR "Brotli for Windows could not be built (scripts/build-windows-brotli.sh)")
endif()
add_library(velmora_windows_brotli INTERFACE)
target_include_directories(velmora_windows_brotli SYSTEM INTERFACE "${velmora_brotli}/install/include")
target_link_libraries(velmora_windows_brotli INTERFACE
    "${velmora_brotli}/install/lib/libbrotlidec-static.a" "${velmora_brotli}/install/lib/libbrotlicommon-static.a")

# The embedding tool runs on this machine: built by its own compilers in a project of its own, unless
# a Linux build's tables are taken as they are (VELMORA_NATIVE_BUILD_DIR), which leaves it nothing to
# embed.
include(ExternalProject)
set(host_tools "${CMAKE_BINARY_DIR}/host-tools")
set(host_tools_made "${host_tools}/velmora-icon")
if(VELMORA_NATIVE_BUILD_DIR)
    set(host_tools_embed OFF)
else()
    set(host_tools_embed ON)
    list(APPEND host_tools_made "${host_tools}/velmora-embed")
endif()
ExternalProject_Add(velmora_host_tools
    SOURCE_DIR "${CMAKE_SOURCE_DIR}/cmake/host-tools"
    BINARY_DIR "${host_tools}"
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DVELMORA_HOST_TOOLS_EMBED=${host_tools_embed}
    BUILD_COMMAND "${CMAKE_COMMAND}" --build "${host_tools}"
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_tools_made})
set(velmora_embed_tool "${host_tools}/velmora-embed")
set(velmora_embed_depends velmora_host_tools)

# The portable sources, the shell's portable run among them, without the few that are written on
# Linux libraries (ICU, libjpeg/libpng, curl): src/platform/windows/ has their Windows forms. The
# library is static, so a source nobody calls costs nothing.
file(GLOB portable_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/*.cpp")
list(FILTER portable_sources EXCLUDE REGEX "/src/platform/(unicode|image|http_download)\\.cpp$")
file(GLOB windows_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/platform/windows/*.cpp")

# nlohmann-json is header-only: its folder alone, so no other Linux header can slip in.
file(COPY /usr/include/nlohmann DESTINATION "${CMAKE_BINARY_DIR}/json-include")

add_library(velmora_windows_core STATIC ${portable_sources} ${windows_sources})
target_include_directories(velmora_windows_core PUBLIC "${CMAKE_SOURCE_DIR}/src")
target_include_directories(velmora_windows_core SYSTEM PUBLIC "${CMAKE_BINARY_DIR}/json-include")
target_compile_definitions(velmora_windows_core PUBLIC
    UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00
    PRIVATE VELMORA_APP_IDENTIFIER="${VELMORA_APP_IDENTIFIER}")
target_link_libraries(velmora_windows_core PRIVATE velmora_warnings
    PUBLIC velmora_windows_brotli advapi32 shell32 ole32 oleaut32 user32 gdi32 userenv dwmapi shcore bcrypt
        windowscodecs winhttp)

# The subsystems above the platform, the same sources as the Linux build's.
file(GLOB_RECURSE app_sources CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/startup/*.cpp" "${CMAKE_SOURCE_DIR}/src/desktop/*.cpp" "${CMAKE_SOURCE_DIR}/src/mesh/*.cpp")
list(FILTER app_sources EXCLUDE REGEX "/src/startup/run_app\\.cpp$")
add_library(velmora_windows_app STATIC ${app_sources})
target_compile_definitions(velmora_windows_app PRIVATE VELMORA_APP_IDENTIFIER="${VELMORA_APP_IDENTIFIER}")
target_link_libraries(velmora_windows_app PUBLIC velmora_windows_core PRIVATE velmora_warnings)

set(windows_bin_dir "${CMAKE_BINARY_DIR}/bin")
# Statically linked: Wine, and a Windows machine without MinGW, need no MinGW DLLs.
set(windows_static_link -static -static-libgcc -static-libstdc++)

set(embedded_assets "${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp")
velmora_embed_folder("${VELMORA_DIST_DIR}" "${embedded_assets}" embedded_asset_table)
add_library(velmora_windows_embedded STATIC "${embedded_assets}")
target_link_libraries(velmora_windows_embedded PUBLIC velmora_windows_core)

# The program's icon, from its default window icon: the program file's icon resource (what Explorer
# and the shortcut show) and the installer's.
set(velmora_icon "${CMAKE_BINARY_DIR}/generated/velmora.ico")
add_custom_command(
    OUTPUT "${velmora_icon}"
    COMMAND "${host_tools}/velmora-icon" "${velmora_icon}"
    DEPENDS velmora_host_tools
    COMMENT "Writing the program's icon"
    VERBATIM)
set(velmora_icon_resource "${CMAKE_BINARY_DIR}/generated/icon.rc")
# Written only when it changes: a file written again at every configure would relink the program.
file(CONFIGURE OUTPUT "${velmora_icon_resource}" CONTENT "1 ICON \"${velmora_icon}\"\n")
set_source_files_properties("${velmora_icon_resource}" PROPERTIES OBJECT_DEPENDS "${velmora_icon}")

add_executable(velmora WIN32 "${CMAKE_SOURCE_DIR}/src/main.cpp" "${CMAKE_SOURCE_DIR}/src/startup/run_app.cpp"
    "${velmora_windows_manifest}" "${velmora_icon_resource}")
target_link_libraries(velmora PRIVATE velmora_windows_app velmora_windows_embedded velmora_warnings)
target_link_options(velmora PRIVATE ${windows_static_link})
set_target_properties(velmora PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${windows_bin_dir}")

add_subdirectory("${CMAKE_SOURCE_DIR}/tests/windows" "${CMAKE_BINARY_DIR}/tests/windows")

# --- The installer (target windows-installer) ----------------------------------------------------
# The mesh client shipped beside the program comes from a folder holding netbird.exe and wintun.dll;
# without one, the tests' stand-ins go in their place.
set(VELMORA_WINDOWS_CLIENT_DIR "" CACHE PATH "Folder with the netbird.exe and wintun.dll the installer ships")
if(VELMORA_WINDOWS_CLIENT_DIR)
    set(client_dir "${VELMORA_WINDOWS_CLIENT_DIR}")
    set(client_depends "${client_dir}/netbird.exe" "${client_dir}/wintun.dll")
else()
    set(client_dir "${CMAKE_BINARY_DIR}/stand-in-client")
    add_custom_command(
        OUTPUT "${client_dir}/netbird.exe" "${client_dir}/wintun.dll"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${client_dir}"
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:velmora_stand_in_client>" "${client_dir}/netbird.exe"
        COMMAND "${CMAKE_COMMAND}" -E copy "$<TARGET_FILE:velmora_stand_in_wintun>" "${client_dir}/wintun.dll"
        DEPENDS velmora_stand_in_client velmora_stand_in_wintun
        VERBATIM)
    set(client_depends "${client_dir}/netbird.exe" "${client_dir}/wintun.dll")
endif()
find_program(VELMORA_MAKENSIS makensis REQUIRED)
set(velmora_installer "${windows_bin_dir}/velmora-setup-${PROJECT_VERSION}.exe")
# The installer ships the program without its debugging information, which is most of its size.
set(shipped_program "${CMAKE_BINARY_DIR}/installer/velmora.exe")
# Made again only when what goes in changed, so a second `make test` builds nothing.
add_custom_command(
    OUTPUT "${velmora_installer}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/installer"
    COMMAND "${CMAKE_STRIP}" --strip-debug -o "${shipped_program}" "$<TARGET_FILE:velmora>"
    COMMAND "${VELMORA_MAKENSIS}" -V2 -INPUTCHARSET UTF8
        "-DVERSION=${PROJECT_VERSION}" "-DPROGRAM=${shipped_program}" "-DCLIENT_DIR=${client_dir}"
        "-DICON=${velmora_icon}" "-DOUTPUT=${velmora_installer}"
        "${CMAKE_SOURCE_DIR}/installer/velmora.nsi"
    DEPENDS velmora "${velmora_icon}" ${client_depends} "${CMAKE_SOURCE_DIR}/installer/velmora.nsi"
    BYPRODUCTS "${shipped_program}"
    COMMENT "Building the installer ${velmora_installer}"
    VERBATIM)
add_custom_target(windows-installer DEPENDS "${velmora_installer}")
