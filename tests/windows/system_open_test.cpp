// The shell's open operation, only where it fails: nothing here may start a real program.

#include <windows.h>

#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <string>

#include "platform/app_source.h"
#include "platform/system_open.h"

namespace {

using namespace velmora;

std::string utf8(std::wstring const& wide)
{
    int const size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// The system's temporary folder, which exists, with its final backslash.
std::string temp_folder()
{
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(DWORD(std::size(temp)), temp);
    return utf8(temp);
}

std::string missing_name() { return "velmora-no-such-" + std::to_string(GetCurrentProcessId()); }

// The code of a "message (os error N)" text, after checking that a one-line message of the
// system's own stands before it; -1 when the text has another form.
long os_error_code(std::string const& text)
{
    auto const open = text.rfind(" (os error ");
    if (open == std::string::npos || open == 0 || text.back() != ')' || text.find('\n') != std::string::npos
        || text.find('\r') != std::string::npos)
        return -1;
    return std::strtol(text.c_str() + open + 11, nullptr, 10);
}

TEST(SystemOpen, AFailedHandOverGivesTheSystemsErrorText)
{
    struct Case {
        char const* what;
        std::string target;
        std::set<long> codes;
    };
    Case const cases[] = {
        { "a missing file", temp_folder() + missing_name() + ".mp4", { ERROR_FILE_NOT_FOUND } },
        // How far the shell gets into a missing folder decides which of the two it says.
        { "a file in a missing folder", temp_folder() + missing_name() + "\\Ausente \xc3\xb1.lnk",
            { ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND } },
    };
    for (Case const& c : cases) {
        auto const result = open_with_system(c.target);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_TRUE(c.codes.contains(os_error_code(result.error().text))) << c.what << ": " << result.error().text;
    }
}

TEST(SystemOpen, RefusesATargetThatCannotGoOverWhole)
{
    struct Case {
        char const* what;
        std::string target;
        long code;
    };
    Case const cases[] = {
        // Cut at the NUL, the target would name another, shorter path, here one that is missing.
        { "a NUL inside", temp_folder() + missing_name() + std::string("\0\\clip.mp4", 10), ERROR_INVALID_NAME },
        { "not UTF-8", "C:\\\xff\xfe.txt", ERROR_NO_UNICODE_TRANSLATION },
    };
    for (Case const& c : cases) {
        auto const result = open_with_system(c.target);
        ASSERT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(os_error_code(result.error().text), c.code) << c.what << ": " << result.error().text;
    }
}

TEST(SystemOpen, LaunchingAShortcutThatIsGoneReportsTheFailure)
{
    AppEntry const gone { "Ausente", temp_folder() + missing_name() + ".lnk" };
    auto const result = make_system_app_source()->launch(gone);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(os_error_code(result.error().text), ERROR_FILE_NOT_FOUND) << result.error().text;
}

} // namespace
