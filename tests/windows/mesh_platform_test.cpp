/*
 * Tests how the mesh platform chooses between the client shipped in the program folder and a copy
 * under ProgramData, how it reads the service's registry key, and how the elevated set-up makes
 * that copy. The fixture points ProgramData at a temporary folder and the service key at a unique
 * key under HKEY_CURRENT_USER. Its tests lay out files and registry values first, then ask a
 * platform built by platform() for its answer. Elevation is refused unless a test passes its own;
 * the full set-up test starts a real helper and reads the calls back from a log file.
 */
#include "platform/mesh_platform.h"

#include "platform/windows/mesh_platform_windows.h"
#include "platform/windows/win_text.h"
#include "support/windows_test_support.h"

#include <windows.h>

#include <aclapi.h>
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sddl.h>

namespace {

using namespace velmora;
namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller goes on.
void write(fs::path const& path, std::string const& content) { std::ofstream(path, std::ios::binary) << content; }

std::string read(fs::path const& path)
{
    // A file that cannot be opened reads as empty text, so the result alone does not tell a
    // missing file from an empty one.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// Goes through the native wide path because the program folder's name holds letters outside ASCII,
// which a narrow code page might not keep.
std::string text(fs::path const& path) { return win::to_utf8(path.native()); }

// Lets every user change `path`, as a folder made by a user (or by an older, unelevated program)
// would.
void open_to_everyone(fs::path const& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // The string is a list with one entry: allow (A), inherited by files and subfolders (OICI),
    // full file access (FA), for Everyone (WD).
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
        L"D:(A;OICI;FA;;;WD)", SDDL_REVISION_1, &descriptor, nullptr));
    // Will point into the descriptor's memory, so the descriptor is freed only after the list has
    // been applied.
    PACL dacl = nullptr;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = path.native();
    EXPECT_EQ(::SetNamedSecurityInfoW(
                  name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, dacl, nullptr),
        static_cast<DWORD>(ERROR_SUCCESS));
    ::LocalFree(descriptor);
}

// The groups that every user is in, each with the change rights the object's list gives it.
std::vector<std::string> ordinary_users_with_change_rights(fs::path const& path)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // A failed read returns one made-up entry, so a caller that expects an empty list fails
    // instead of passing by mistake.
    if (::GetNamedSecurityInfoW(
            path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return { "(unreadable)" };
    std::vector<std::string> found;
    DWORD const change = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        ::GetAce(dacl, i, &entry);
        auto const* allowed = static_cast<ACCESS_ALLOWED_ACE const*>(entry);
        // The type is tested first because the mask and SID below are read through the layout of
        // an allow entry. One change right in the mask is enough to count.
        if (allowed->Header.AceType != ACCESS_ALLOWED_ACE_TYPE || !(allowed->Mask & change))
            continue;
        // SidStart is the first DWORD of a SID of variable length stored in the entry itself, so
        // its address is the SID's address.
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        for (auto group : { WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid, WinInteractiveSid }) {
            if (::IsWellKnownSid(sid, group)) {
                wchar_t* name = nullptr;
                ::ConvertSidToStringSidW(sid, &name);
                found.push_back(win::to_utf8(name));
                ::LocalFree(name);
            }
        }
    }
    ::LocalFree(descriptor);
    return found;
}

// A program folder whose name holds a quote and the characters a command interpreter would act
// on, a ProgramData of the test's own and a service key of its own.
class WindowsMeshPlatform : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_program);
        fs::create_directories(m_data);
        wchar_t old[MAX_PATH * 2];
        // A length of 0 leaves the optional empty, and TearDown then passes nullptr, which removes
        // the variable instead of setting it to empty text.
        if (DWORD const length = ::GetEnvironmentVariableW(L"ProgramData", old, MAX_PATH * 2))
            m_old_program_data = std::wstring(old, length);
        ::SetEnvironmentVariableW(L"ProgramData", m_data.c_str());
        ::SetEnvironmentVariableW(L"VELMORA_STAND_IN_LOG", m_log.c_str());
    }

    void TearDown() override
    {
        ::SetEnvironmentVariableW(L"ProgramData", m_old_program_data ? m_old_program_data->c_str() : nullptr);
        ::SetEnvironmentVariableW(L"VELMORA_STAND_IN_LOG", nullptr);
        ::RegDeleteTreeW(HKEY_CURRENT_USER, win::to_wide(m_key_path).c_str());
    }

    // Each call builds a new platform, so nothing an earlier one remembered affects the answer.
    // Hooks the test left empty are filled in: waits are recorded instead of slept, and elevation
    // fails. The recording hook holds a pointer to the fixture, so the platform must not outlive
    // it.
    std::unique_ptr<MeshPlatform> platform(MeshPlatformOptions options = {})
    {
        options.program_folder = m_program;
        options.service_key = "HKEY_CURRENT_USER\\" + m_key_path;
        if (!options.sleep)
            options.sleep = [this](unsigned seconds) { m_sleeps.push_back(seconds); };
        if (!options.elevate)
            options.elevate = [](ProcessRequest const&) -> Result<ProcessOutput> { return make_error("refused"); };
        return create_mesh_platform(std::move(options));
    }

    // The strings stand in as file contents: "client-2" and "client-3" differ in bytes but not in
    // size.
    void ship(std::string const& client, std::string const& driver)
    {
        write(m_program / "netbird.exe", client);
        write(m_program / "wintun.dll", driver);
    }

    void set_value(wchar_t const* name, DWORD type, void const* data, std::size_t size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, win::to_wide(m_key_path).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                      nullptr, &key, nullptr),
            ERROR_SUCCESS);
        ::RegSetValueExW(key, name, 0, type, static_cast<BYTE const*>(data), static_cast<DWORD>(size));
        ::RegCloseKey(key);
    }

    // The size is in bytes and includes the terminator: "NetBird" is stored as (7 + 1) * 2 = 16
    // bytes. The type is the caller's, so text can also be stored under a type that is not text.
    void set_text(wchar_t const* name, DWORD type, std::wstring const& value)
    {
        set_value(name, type, value.c_str(), (value.size() + 1) * sizeof(wchar_t));
    }

    // Declared before the paths below because their initializers read it.
    test::TemporaryFolder m_root;
    fs::path const m_program = m_root.path() / L"O'Brien & Co 100% ^ \u00d1and\u00fa";
    fs::path const m_data = m_root.path() / L"data";
    fs::path const m_copy = m_data / L"Velmora" / L"netbird";
    fs::path const m_log = m_root.path() / L"client.log";
    // Without the hive's name: the registry calls here take the hive as a separate argument, and
    // platform() puts it in front for the service key.
    std::string const m_key_path = "Software\\VelmoraTests\\" + test::unique_name("netbird");
    std::optional<std::wstring> m_old_program_data;
    std::vector<unsigned> m_sleeps;
};

TEST_F(WindowsMeshPlatform, TheCopyServesOnlyWhenItIsTheShippedClientInAFolderUsersCannotChange)
{
    EXPECT_EQ(platform()->locate_client(), "netbird") << "nothing shipped";

    ship("client-2", "driver-2");
    EXPECT_EQ(platform()->locate_client(), text(m_program / "netbird.exe")) << "no copy yet";
    EXPECT_FALSE(fs::exists(m_data / "Velmora")) << "only the elevated set-up makes the copy folder";

    struct Case {
        char const* name;
        std::string client;
        std::optional<std::string> driver;
        bool open_to_everyone;
        bool copy_serves;
    };
    // Only the first case meets every condition: equal client, equal driver and a folder closed to
    // ordinary users. "client-3" has the 8 bytes of "client-2", so comparing sizes alone would
    // accept it; the last case has the right bytes and fails on the folder's rights alone.
    for (auto const& c : {
             Case { "the same files", "client-2", "driver-2", false, true },
             Case { "a client of the same size", "client-3", "driver-2", false, false },
             Case { "an older client", "client-1.0", "driver-2", false, false },
             Case { "no driver beside the copy", "client-2", std::nullopt, false, false },
             Case { "another driver", "client-2", "driver-1", false, false },
             Case { "the same files in a folder everyone may change", "client-2", "driver-2", true, false },
         }) {
        // Starts each case from an empty folder; otherwise the driver written by the case before
        // would still be there for the case without one.
        fs::remove_all(m_data / "Velmora");
        fs::create_directories(m_copy);
        write(m_copy / "netbird.exe", c.client);
        if (c.driver)
            write(m_copy / "wintun.dll", *c.driver);
        if (c.open_to_everyone)
            open_to_everyone(m_copy);
        auto const expected = c.copy_serves ? m_copy / "netbird.exe" : m_program / "netbird.exe";
        EXPECT_EQ(platform()->locate_client(), text(expected)) << c.name;
        EXPECT_EQ(read(m_copy / "netbird.exe"), c.client) << c.name << ": the copy was written to";
    }
}

TEST_F(WindowsMeshPlatform, ACopyFoundInOrderIsComparedAgainOnceItChanges)
{
    ship("client-2", "driver-2");
    fs::create_directories(m_copy);
    write(m_copy / "netbird.exe", "client-2");
    write(m_copy / "wintun.dll", "driver-2");
    // One platform answers all three questions, since a new one would hold no earlier result that
    // could go stale.
    auto const mesh = platform();
    ASSERT_EQ(mesh->locate_client(), text(m_copy / "netbird.exe"));
    ASSERT_EQ(mesh->locate_client(), text(m_copy / "netbird.exe")) << "asked again, nothing changed";

    // Same size, other bytes, and a last write that differs however coarse the clock is.
    auto const written = fs::last_write_time(m_copy / "netbird.exe");
    write(m_copy / "netbird.exe", "client-3");
    // Must follow the write, which would otherwise put the current time over this one.
    fs::last_write_time(m_copy / "netbird.exe", written + std::chrono::hours(1));
    EXPECT_EQ(mesh->locate_client(), text(m_program / "netbird.exe"));
}

TEST_F(WindowsMeshPlatform, TheServiceKeyDecidesWhetherTheServiceRunsTheCopy)
{
    ship("client", "driver");
    fs::create_directories(m_copy);
    write(m_copy / "netbird.exe", "client");
    write(m_copy / "wintun.dll", "driver");
    auto const copy = text(m_copy / "netbird.exe");
    ASSERT_EQ(platform()->locate_client(), copy);

    EXPECT_TRUE(platform()->service_runs_client(copy)) << "a key that cannot be opened";
    // The key is still missing here, so it is the path asked about that changes the answer.
    EXPECT_FALSE(platform()->service_runs_client(text(m_program / "netbird.exe"))) << "the service never runs that";

    // The whole command is put in upper case, while `copy` keeps its own spelling, so a match has
    // to ignore case and cope with the quotes and the arguments.
    std::wstring upper = L"\"" + m_copy.native() + L"\\NETBIRD.EXE\" service run";
    ::CharUpperW(upper.data());
    std::wstring const other = L"C:\\Program Files\\NetBird\\netbird.exe service run";
    DWORD const automatic = 2;
    DWORD const disabled = 4;
    unsigned char const disabled_big_endian[4] = { 0, 0, 0, 4 };
    // As big-endian this is 0x04000000, not 4; a reader that ignored the type on a little-endian
    // machine would see 4 and call the service disabled.
    unsigned char const four_read_backwards[4] = { 4, 0, 0, 0 };
    // Its first four bytes in memory are also a little-endian 4, so reading only those would
    // wrongly give disabled.
    unsigned long long const disabled_as_eight_bytes = 4;
    struct Case {
        char const* name;
        std::optional<std::pair<DWORD, std::wstring>> image_path;
        std::function<void()> set_start;
        bool runs_client;
    };
    for (auto const& c : std::vector<Case> {
             { "path in upper case, automatic", std::pair { REG_EXPAND_SZ, upper },
                 [&] { set_value(L"Start", REG_DWORD, &automatic, 4); }, true },
             { "as plain text, no start value", std::pair { REG_SZ, upper }, [] {}, true },
             { "disabled", std::pair { REG_EXPAND_SZ, upper }, [&] { set_value(L"Start", REG_DWORD, &disabled, 4); },
                 false },
             { "disabled, big-endian", std::pair { REG_EXPAND_SZ, upper },
                 [&] { set_value(L"Start", REG_DWORD_BIG_ENDIAN, disabled_big_endian, 4); }, false },
             { "big-endian bytes that are no 4", std::pair { REG_EXPAND_SZ, upper },
                 [&] { set_value(L"Start", REG_DWORD_BIG_ENDIAN, four_read_backwards, 4); }, true },
             { "a start of eight bytes is none", std::pair { REG_EXPAND_SZ, upper },
                 [&] { set_value(L"Start", REG_QWORD, &disabled_as_eight_bytes, 8); }, true },
             { "another client", std::pair { REG_EXPAND_SZ, other },
                 [&] { set_value(L"Start", REG_DWORD, &automatic, 4); }, false },
             { "the path as bytes is no text", std::pair { REG_BINARY, upper },
                 [&] { set_value(L"Start", REG_DWORD, &automatic, 4); }, false },
             { "no image path", std::nullopt, [&] { set_value(L"Start", REG_DWORD, &automatic, 4); }, false },
         }) {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, win::to_wide(m_key_path).c_str());
        // Makes the key exist before the case's own values, so "no image path" means a missing
        // value and not the missing key that gave true above.
        set_text(L"DisplayName", REG_SZ, L"NetBird");
        if (c.image_path)
            set_text(L"ImagePath", c.image_path->first, c.image_path->second);
        c.set_start();
        EXPECT_EQ(platform()->service_runs_client(copy), c.runs_client) << c.name;
        EXPECT_TRUE(platform()->service_runs_client("netbird")) << c.name << ": the bare name is never checked";
    }
}

TEST_F(WindowsMeshPlatform, ARefusedElevationLeavesEverythingAsItWas)
{
    ship("client", "driver");
    auto mesh = platform();
    auto const client = mesh->locate_client();
    EXPECT_FALSE(mesh->service_runs_client(client));
    mesh->set_up_service(client);
    EXPECT_FALSE(fs::exists(m_data / "Velmora"));
    EXPECT_FALSE(fs::exists(m_log));
}

// The whole set-up through the shell's "runas" start (Wine runs it at once, as an administrator):
// the elevated start, from the program folder with the quote in its name, makes the copy in a
// locked folder that a user had made before, and the copy uninstalls, installs and starts the
// service, in that order.
TEST_F(WindowsMeshPlatform, TheElevatedStartMakesTheCopyAndHasItInstallTheService)
{
    // Real programs this time, because the set-up starts them; the other tests get by with short
    // text as contents.
    fs::copy_file(test::helper_path("velmora_stand_in_client.exe"), m_program / "netbird.exe");
    fs::copy_file(test::helper_path("velmora_elevated_helper.exe"), m_program / "velmora.exe");
    write(m_program / "wintun.dll", "driver");
    fs::create_directories(m_copy);
    write(m_copy / "netbird.exe", "a client the user put there");
    write(m_copy / "version.dll", "a library the user put there");
    open_to_everyone(m_data / "Velmora");
    open_to_everyone(m_copy);

    // Lives outside the hook so the test can tell afterwards whether elevation was asked for at
    // all and how it ended.
    std::optional<Result<ProcessOutput>> elevated;
    MeshPlatformOptions options;
    options.elevate = [&](ProcessRequest request) -> Result<ProcessOutput> {
        // Only the program is replaced; the arguments stay as the platform made them and must
        // survive a start from a folder with a quote, & and % in its name.
        request.program = text(m_program / "velmora.exe");
        elevated = run_as_administrator(request);
        return *elevated;
    };
    auto mesh = platform(std::move(options));
    auto const before = mesh->locate_client();
    EXPECT_EQ(before, text(m_program / "netbird.exe"));
    mesh->set_up_service(before);

    ASSERT_TRUE(elevated && elevated->ok()) << (elevated ? elevated->error().text : "never elevated");
    EXPECT_EQ(elevated->value().exit_code, 0u);
    // The recorded waits are 1 and then 2 seconds; none of that time is really spent.
    EXPECT_EQ(m_sleeps, (std::vector<unsigned> { 1, 2 }));

    EXPECT_EQ(read(m_copy / "netbird.exe"), read(m_program / "netbird.exe"));
    EXPECT_EQ(read(m_copy / "wintun.dll"), "driver");
    // Windows looks for many libraries in the program's own folder first, so a file left here
    // could be loaded by the copied client.
    EXPECT_FALSE(fs::exists(m_copy / "version.dll"));
    // The parent is checked too, since someone with change rights there could replace the folder
    // below it.
    for (auto const& path : { m_data / "Velmora", m_copy, m_copy / "netbird.exe" })
        EXPECT_EQ(ordinary_users_with_change_rights(path), std::vector<std::string> {}) << text(path);

    auto const copy = text(m_copy / "netbird.exe");
    // Each line starts with the path of the program that ran, which shows that the copy did the
    // work and not the shipped client.
    EXPECT_EQ(
        read(m_log), copy + "\tservice\tuninstall\n" + copy + "\tservice\tinstall\n" + copy + "\tservice\tstart\n");
    EXPECT_EQ(mesh->locate_client(), copy);
}

TEST(ElevatedStart, ARefusedOrFailedStartIsAFailure)
{
    auto const missing = run_as_administrator({ "C:\\no such folder\\velmora.exe", { "--elevated-step", "x" } });
    EXPECT_FALSE(missing.ok());
    // A program that starts and then reports an error is still an ok result; the failure shows
    // only in its exit code, unlike the missing program above.
    auto const ran = run_as_administrator(
        { win::to_utf8(test::helper_path("velmora_elevated_helper.exe").native()), { "--elevated-step", "unknown" } });
    ASSERT_TRUE(ran.ok()) << ran.error().text;
    EXPECT_EQ(ran.value().exit_code, 2u) << "an unknown step ends the elevated start";
}

} // namespace
