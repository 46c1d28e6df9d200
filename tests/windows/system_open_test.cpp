// The shell's open operation, only where it fails: nothing here may start a real program.

#include <windows.h>

#include <gtest/gtest.h>
#include <string>

#include "platform/app_source.h"
#include "platform/system_open.h"

namespace {

using namespace velmora;

std::string missing_folder()
{
    wchar_t temp[MAX_PATH + 1];
    GetTempPathW(DWORD(std::size(temp)), temp);
    std::wstring const wide = std::wstring(temp) + L"velmora-no-such-folder-" + std::to_wstring(GetCurrentProcessId());
    int const size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// "message (os error N)" with a message of the system's own before it.
void expect_os_error(Result<void> const& result, std::string const& code, std::string const& what)
{
    ASSERT_FALSE(result.ok()) << what;
    std::string const suffix = " (os error " + code + ")";
    std::string const& text = result.error().text;
    ASSERT_GT(text.size(), suffix.size()) << what << ": " << text;
    EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << what << ": " << text;
    EXPECT_NE(text[0], ' ') << what;
    EXPECT_EQ(text.find('\n'), std::string::npos) << what << ": the message's own line end stays out";
}

TEST(SystemOpen, AFailedHandOverGivesTheSystemsErrorText)
{
    std::string const folder = missing_folder();
    // A missing file in a folder that exists, and one in a missing folder: either code may come
    // back, depending on how far the shell got.
    for (std::string const& target : { folder + "\\clip.mp4", folder + "\\sub\\Ausente \xc3\xb1.lnk" }) {
        auto const result = open_with_system(target);
        ASSERT_FALSE(result.ok()) << target;
        std::string const& text = result.error().text;
        bool const not_found = text.ends_with(" (os error 2)") || text.ends_with(" (os error 3)");
        EXPECT_TRUE(not_found) << text;
        expect_os_error(result, text.ends_with(" (os error 2)") ? "2" : "3", target);
    }
}

TEST(SystemOpen, RefusesATargetThatCannotGoOverWhole)
{
    struct Case {
        char const* what;
        std::string target;
        char const* code;
    };
    Case const cases[] = {
        // Cut at the NUL, the target would name another file: "C:\Windows" here.
        { "a NUL inside", std::string("C:\\Windows\0\\notepad.exe", 24), "123" },
        { "not UTF-8", "C:\\\xff\xfe.txt", "1113" },
    };
    for (Case const& c : cases)
        expect_os_error(open_with_system(c.target), c.code, c.what);
}

TEST(SystemOpen, LaunchingAShortcutThatIsGoneReportsTheFailure)
{
    AppEntry const gone { "Ausente", missing_folder() + "\\Ausente.lnk" };
    auto const result = make_system_app_source()->launch(gone);
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().text.find(" (os error "), std::string::npos) << result.error().text;
}

} // namespace
