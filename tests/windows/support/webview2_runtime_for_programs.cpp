// Every program the tests start (velmora.exe itself, directly or installed) finds the stand-in
// WebView2 runtime built beside the test program, as a fixed-version runtime: Wine has no WebView2,
// and without one the program only says what to install. Set before any test runs, in the test
// program's own environment, which the programs it starts inherit.

#include "support/windows_test_support.h"

#include <windows.h>

namespace {

bool const s_runtime_named = [] {
    auto folder = velmora::test::helper_path("fake-webview2");
    return SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", folder.c_str()) != 0;
}();

} // namespace
