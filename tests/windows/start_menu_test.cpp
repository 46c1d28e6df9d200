// The Start Menu program list read from real shortcut files, made by the shell's own shortcut
// object, below two roots named by ProgramData and APPDATA.

#include <windows.h>

#include <objidl.h>
#include <shlobj.h>

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

#include "platform/app_source.h"

namespace {

using namespace velmora;
namespace fs = std::filesystem;

std::string utf8(std::wstring const& wide)
{
    // The first call measures and the second fills. Because the length is given, the count has no
    // terminator and the string needs no trimming.
    int const size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), size, nullptr, nullptr);
    return text;
}

// Sets a variable for the test's length and puts back what it was.
class ScopedVariable {
public:
    // Only the pointer to the name is kept, so it must stay valid as long as this object; the
    // tests pass literals. An empty optional removes the variable instead of setting it to an
    // empty text.
    ScopedVariable(wchar_t const* name, std::optional<std::wstring> const& value)
        : m_name(name)
    {
        wchar_t buffer[32768];
        DWORD const length = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
        // Zero means the variable is unset or empty, and both are put back as unset. A length not
        // below the buffer size would be the size needed, with no usable text in the buffer.
        if (length > 0 && length < std::size(buffer))
            m_old = std::wstring(buffer, length);
        SetEnvironmentVariableW(name, value ? value->c_str() : nullptr);
    }
    ~ScopedVariable() { SetEnvironmentVariableW(m_name, m_old ? m_old->c_str() : nullptr); }
    // A copy would restore the old value a second time, possibly over a newer one.
    ScopedVariable(ScopedVariable const&) = delete;
    ScopedVariable& operator=(ScopedVariable const&) = delete;

private:
    wchar_t const* m_name;
    std::optional<std::wstring> m_old;
};

// Builds a fresh "machine" and "user" tree for each test, and the tests choose which of them the
// two variables name. The counts they expect rest on the files made in SetUp, so a file added
// there changes them.
class StartMenuShortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shortcut object is a COM object, so this must come before the first shortcut is
        // made; TearDown holds the matching release.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        wchar_t temp[MAX_PATH + 1];
        ASSERT_GT(GetTempPathW(DWORD(std::size(temp)), temp), 0u);
        m_root = fs::path(temp) / (L"velmora-start-menu-" + std::to_wstring(GetCurrentProcessId()));
        // An earlier process with the same id may have left its folder behind, and its files would
        // spoil the counts.
        fs::remove_all(m_root);

        // The machine root gets six shortcuts, one with an upper-case ending, one with a second
        // dot and one two folders down. The four plain files must not be listed: a bare ".lnk" has
        // no name before the ending, and the others do not end in ".lnk". The user root gets two
        // shortcuts, one sharing its name with a machine one.
        shortcut(L"machine", L"Notepad.lnk");
        shortcut(L"machine", L"App.LNK");
        shortcut(L"machine", L"a.b.lnk");
        shortcut(L"machine", L"Configuraci\u00f3n.lnk");
        shortcut(L"machine", L"Tools\\Sub\\Deep.lnk");
        shortcut(L"machine", L"Desinstalar Fotos.lnk");
        plain_file(L"machine", L".lnk");
        plain_file(L"machine", L"App.url");
        plain_file(L"machine", L"lnk");
        plain_file(L"machine", L"Readme.lnk.txt");
        shortcut(L"user", L"Notepad.lnk");
        shortcut(L"user", L"\U0001F600 Fotos.lnk");
    }

    void TearDown() override
    {
        // With an error code the removal does not throw, so CoUninitialize still runs when a file
        // cannot be deleted.
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
        CoUninitialize();
    }

    fs::path programs(wchar_t const* base) const
    {
        return m_root / base / L"Microsoft" / L"Windows" / L"Start Menu" / L"Programs";
    }

    // A real shortcut to this test program, saved by the shell's shortcut object.
    void shortcut(wchar_t const* base, wchar_t const* relative)
    {
        fs::path const file = programs(base) / relative;
        fs::create_directories(file.parent_path());
        wchar_t self[MAX_PATH + 1];
        ASSERT_GT(GetModuleFileNameW(nullptr, self, DWORD(std::size(self))), 0u);

        IShellLinkW* link = nullptr;
        ASSERT_TRUE(SUCCEEDED(CoCreateInstance(
            CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link))));
        IPersistFile* persist = nullptr;
        // The chain stops at the first failure, so persist stays null unless the interface was
        // obtained; that is why its release is conditional.
        bool saved = SUCCEEDED(link->SetPath(self))
            && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)))
            && SUCCEEDED(persist->Save(file.c_str(), TRUE));
        if (persist)
            persist->Release();
        link->Release();
        // A failed ASSERT leaves the function at once, so both interfaces are released before the
        // result is checked.
        ASSERT_TRUE(saved) << utf8(file.native());
        ASSERT_TRUE(fs::is_regular_file(file)) << utf8(file.native());
    }

    void plain_file(wchar_t const* base, wchar_t const* relative)
    {
        fs::path const file = programs(base) / relative;
        fs::create_directories(file.parent_path());
        HANDLE const handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        CloseHandle(handle);
    }

    // The value for ProgramData or APPDATA, which is the folder above the "Microsoft" part that
    // programs() adds.
    std::wstring base(wchar_t const* name) const { return (m_root / name).native(); }

    // Takes the half-open range from..to, cut at the end of the list, so a short list gives a
    // mismatch instead of a read past the end. Sorting goes by bytes: capitals come before small
    // letters, which puts "a.b" after "Notepad", and the emoji's 0xF0 comes last.
    static std::vector<std::string> sorted_names(std::vector<AppEntry> const& entries, std::size_t from, std::size_t to)
    {
        std::vector<std::string> names;
        for (std::size_t i = from; i < to && i < entries.size(); ++i)
            names.push_back(entries[i].name);
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_root;
};

TEST_F(StartMenuShortcuts, ListsTheShortcutsOfBothRootsMachineWideFirst)
{
    ScopedVariable const machine(L"ProgramData", base(L"machine"));
    ScopedVariable const user(L"APPDATA", base(L"user"));

    auto const entries = make_system_app_source()->collect();

    // Six from the machine root and two from the user root. "Notepad" is in both and counts twice,
    // so equal names are not merged.
    ASSERT_EQ(entries.size(), 8u);
    // The folder order within a root is the file system's; the roots' order is fixed.
    EXPECT_EQ(sorted_names(entries, 0, 6),
        (std::vector<std::string> { "App", "Configuraci\xc3\xb3n", "Deep", "Desinstalar Fotos", "Notepad", "a.b" }));
    EXPECT_EQ(sorted_names(entries, 6, 8), (std::vector<std::string> { "Notepad", "\xf0\x9f\x98\x80 Fotos" }));

    // Full paths with backslashes, spelled in UTF-8 whatever the system's code page.
    auto const find = [&](std::string const& name) {
        return std::find_if(entries.begin(), entries.end(), [&](AppEntry const& e) { return e.name == name; });
    };
    EXPECT_EQ(find("Deep")->path, utf8((programs(L"machine") / L"Tools\\Sub\\Deep.lnk").native()));
    EXPECT_EQ(find("Configuraci\xc3\xb3n")->path, utf8((programs(L"machine") / L"Configuraci\u00f3n.lnk").native()));
    EXPECT_EQ(entries.back().path.find('/'), std::string::npos);
}

TEST_F(StartMenuShortcuts, LeavesOutARootWhoseVariableIsUnsetOrNotUnicode)
{
    struct Case {
        char const* what;
        std::optional<std::wstring> program_data;
        std::optional<std::wstring> app_data;
        std::size_t expected;
    };
    // 0xD800 is the first half of a surrogate pair with no second half after it, so the path has
    // no valid UTF-8 form.
    std::wstring lone_surrogate = base(L"machine");
    lone_surrogate += wchar_t(0xD800);
    Case const cases[] = {
        { "APPDATA unset", base(L"machine"), std::nullopt, 6 },
        { "ProgramData unset", std::nullopt, base(L"user"), 2 },
        { "ProgramData not valid UTF-16", lone_surrogate, base(L"user"), 2 },
        { "a root that does not exist", base(L"missing"), std::nullopt, 0 },
        { "neither set", std::nullopt, std::nullopt, 0 },
    };
    for (Case const& c : cases) {
        // Declared inside the loop, so one case's values are undone before the next case sets its
        // own.
        ScopedVariable const machine(L"ProgramData", c.program_data);
        ScopedVariable const user(L"APPDATA", c.app_data);
        EXPECT_EQ(make_system_app_source()->collect().size(), c.expected) << c.what;
    }
}

TEST_F(StartMenuShortcuts, SkipsAShortcutWhoseNameIsNotUnicode)
{
    std::wstring name = L"Roto";
    // 0xDC00 is the second half of a surrogate pair, here without a first. Such a name may be
    // refused when the file is created, and the test is then skipped.
    name += wchar_t(0xDC00);
    name += L".lnk";
    fs::path const file = programs(L"user") / name;
    HANDLE const handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        GTEST_SKIP() << "this file system keeps no unpaired surrogate in a name";
    CloseHandle(handle);

    ScopedVariable const machine(L"ProgramData", std::nullopt);
    ScopedVariable const user(L"APPDATA", base(L"user"));
    // The upper bound 10 lies beyond the two expected names, so a broken third entry would appear
    // in the comparison.
    EXPECT_EQ(sorted_names(make_system_app_source()->collect(), 0, 10),
        (std::vector<std::string> { "Notepad", "\xf0\x9f\x98\x80 Fotos" }));
}

} // namespace
