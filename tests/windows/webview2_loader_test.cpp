// Which WebView2 runtime the program finds, against fake runtime folders and updater entries in the
// test prefix's registry (below a key of the test's own, so the real entries are never touched),
// and how the program ends when there is none.

#include "platform/process.h"
#include "platform/windows/webview2_loader.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr wchar_t clients[] = L"\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

class WebView2Loader : public ::testing::Test {
protected:
    WebView2Loader()
        : m_root(win::to_wide("Software\\" + test::unique_name("velmora-webview2-")))
    {
        m_search.fixed_folder.clear();
        m_search.machine_root = HKEY_CURRENT_USER;
        m_search.user_root = HKEY_CURRENT_USER;
        m_search.key_prefix = m_root + L"\\";
        m_search.machine_default_location = m_folder.path() / "machine-default";
        m_search.user_default_location = m_folder.path() / "user-default";
    }
    ~WebView2Loader() override { RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str()); }

    // A folder that looks like a runtime: its embedded-browser library is there.
    fs::path runtime_folder(fs::path const& folder)
    {
        auto library = webview2_library_path(folder);
        fs::create_directories(library.parent_path());
        std::ofstream(library) << "stand-in";
        return folder;
    }

    void registration(std::wstring const& below_prefix, wchar_t const* version, std::optional<fs::path> location)
    {
        HKEY key = nullptr;
        auto path = m_search.key_prefix + below_prefix + clients;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        auto set = [&](wchar_t const* name, std::wstring const& value) {
            RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<BYTE const*>(value.c_str()),
                DWORD((value.size() + 1) * sizeof(wchar_t)));
        };
        set(L"pv", version);
        if (location)
            set(L"location", location->wstring());
        RegCloseKey(key);
    }

    std::wstring m_root;
    test::TemporaryFolder m_folder;
    WebView2Search m_search;
};

TEST_F(WebView2Loader, ChoosesTheFixedFolderThenThePerMachineThenThePerUserRuntime)
{
    auto fixed = runtime_folder(m_folder.path() / "fixed");
    auto machine = runtime_folder(m_folder.path() / "machine" / "120.0.1.2");
    auto user = runtime_folder(m_search.user_default_location / "121.0.3.4");
    registration(L"SOFTWARE\\WOW6432Node", L"120.0.1.2", m_folder.path() / "machine");
    registration(L"Software", L"121.0.3.4", std::nullopt);

    m_search.fixed_folder = fixed.wstring();
    auto found = find_webview2_runtime(m_search);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, fixed);
    EXPECT_EQ(found->kind, WebView2RuntimeKind::fixed_version);

    m_search.fixed_folder.clear();
    found = find_webview2_runtime(m_search);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, machine);
    EXPECT_EQ(found->kind, WebView2RuntimeKind::evergreen);

    // Per user only: the updater's default location, as its key names none.
    RegDeleteTreeW(HKEY_CURRENT_USER, (m_root + L"\\SOFTWARE\\WOW6432Node").c_str());
    found = find_webview2_runtime(m_search);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder, user);
    EXPECT_EQ(found->kind, WebView2RuntimeKind::evergreen);
}

TEST_F(WebView2Loader, FindsNoRuntimeWhereNothingUsableIsRegistered)
{
    struct Case {
        char const* what;
        std::function<void()> arrange;
    };
    Case const cases[] = {
        { "nothing at all", [] {} },
        { "a removed runtime's version",
            [&] {
                runtime_folder(m_folder.path() / "machine" / "0.0.0.0");
                registration(L"SOFTWARE", L"0.0.0.0", m_folder.path() / "machine");
            } },
        { "a registered version whose folder is gone",
            [&] { registration(L"Software", L"122.0.0.1", m_folder.path() / "nowhere"); } },
        { "a fixed folder without the library",
            [&] {
                runtime_folder(m_folder.path() / "machine" / "123.0.0.1");
                registration(L"SOFTWARE", L"123.0.0.1", m_folder.path() / "machine");
                fs::create_directories(m_folder.path() / "empty");
                m_search.fixed_folder = (m_folder.path() / "empty").wstring();
            } },
    };
    for (auto const& c : cases) {
        RegDeleteTreeW(HKEY_CURRENT_USER, m_root.c_str());
        m_search.fixed_folder.clear();
        c.arrange();
        EXPECT_FALSE(find_webview2_runtime(m_search)) << c.what;
    }
}

TEST_F(WebView2Loader, TheUserDataFolderIsUnderLocalApplicationData)
{
    auto folder = webview2_user_data_folder();
    ASSERT_TRUE(folder) << folder.error().text;
    EXPECT_EQ(folder.value().filename(), "WebView2");
    EXPECT_EQ(folder.value().parent_path().filename(), "Velmora");
    EXPECT_TRUE(fs::is_directory(folder.value()));
    wchar_t local[MAX_PATH] {};
    ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
    EXPECT_TRUE(fs::equivalent(folder.value().parent_path().parent_path(), local));
}

TEST_F(WebView2Loader, StartingAMissingLibraryFailsAtOnce)
{
    std::optional<std::string> failure;
    create_webview2_environment({ m_folder.path() / "nothing", WebView2RuntimeKind::fixed_version }, m_folder.path(),
        [&](auto result) { failure = result ? "" : result.error().text; });
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->find("(os error"), std::string::npos) << *failure;
}

// Run only as the child of the test below.
TEST(WebView2LoaderChild, DISABLED_EndsWithoutRuntime)
{
    end_without_webview2([](std::string const& text) {
        std::printf("notice: %s\n", text.c_str());
        std::fflush(stdout);
    });
}

TEST(WebView2LoaderEnd, WithoutARuntimeTheUserIsToldWhatToInstallAndTheProgramEnds)
{
    auto run = run_process({ test::helper_path("velmora_windows_tests.exe").string(),
        { "--gtest_also_run_disabled_tests", "--gtest_filter=WebView2LoaderChild.DISABLED_EndsWithoutRuntime" } });
    ASSERT_TRUE(run) << run.error().text;
    EXPECT_EQ(run.value().exit_code, 101u);
    std::string const text = "Velmora necesita WebView2 de Microsoft Edge. Instálalo y vuelve a abrir Velmora.";
    EXPECT_NE(run.value().standard_output.find("notice: " + text), std::string::npos) << run.value().standard_output;
    EXPECT_NE(run.value().standard_error.find(text), std::string::npos) << run.value().standard_error;
}

} // namespace
} // namespace velmora
