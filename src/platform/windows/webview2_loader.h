#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Finding and starting the WebView2 runtime without Microsoft's loader library: a fixed-version
// folder named by WEBVIEW2_BROWSER_EXECUTABLE_FOLDER first, then the Evergreen runtime as its
// updater registers it (per machine, then per user), and its embedded-browser library's own entry
// point to make the environment.

#include "platform/result.h"
#include "platform/windows/webview2_com.h"

#include <windows.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace velmora {

inline constexpr char webview2_missing_text[]
    = "Velmora necesita WebView2 de Microsoft Edge. Instálalo y vuelve a abrir Velmora.";

enum class WebView2RuntimeKind { evergreen, fixed_version };

struct WebView2Runtime {
    std::filesystem::path folder; // holds msedgewebview2.exe and the EBWebView folder
    WebView2RuntimeKind kind { WebView2RuntimeKind::evergreen };
};

// Where the runtime is looked for. The program's own search reads the real roots; a test points
// the keys below a prefix of its own and the default folders at folders of its own.
struct WebView2Search {
    std::wstring fixed_folder; // the environment variable's value, or empty
    HKEY machine_root { HKEY_LOCAL_MACHINE };
    HKEY user_root { HKEY_CURRENT_USER };
    std::wstring key_prefix; // put before every key path below the roots
    // Where the updater installs when its key names no location.
    std::filesystem::path machine_default_location;
    std::filesystem::path user_default_location;
};

// The search as the program runs it, from this process's environment and the system's folders.
WebView2Search system_webview2_search();

// The runtime the search finds, or nothing. A folder counts only when its embedded-browser library
// is there.
std::optional<WebView2Runtime> find_webview2_runtime(WebView2Search const& search);

// The embedded-browser library inside a runtime folder, for this program's processor.
std::filesystem::path webview2_library_path(std::filesystem::path const& runtime_folder);

// The user data folder "Velmora\WebView2" under the user's local application data, created when
// missing.
Result<std::filesystem::path> webview2_user_data_folder();

using EnvironmentReady = std::function<void(Result<webview2::Ref<webview2::ICoreWebView2Environment>>)>;

// Loads the runtime's library and asks it for the environment with `user_data_folder`. `ready` is
// called once, on the calling thread's message loop (or at once when the start already fails).
// Loop thread only.
void create_webview2_environment(
    WebView2Runtime const& runtime, std::filesystem::path const& user_data_folder, EnvironmentReady ready);

// How the missing-runtime message reaches the user: a message box in the program.
using MissingRuntimeNotice = std::function<void(std::string const& text)>;
void show_missing_runtime_box(std::string const& text);

// Tells the user what to install and ends the process with code 101; nothing else has started.
[[noreturn]] void end_without_webview2(MissingRuntimeNotice const& notice = show_missing_runtime_box);

} // namespace velmora
