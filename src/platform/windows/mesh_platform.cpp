#if !defined(_WIN32)
#    error "src/platform/windows/ is the Windows backend"
#endif

// The mesh control's system side on Windows. Needs: kernel32, advapi32, shell32 and ole32. The
// client's service runs as SYSTEM from a machine-wide copy of the client under ProgramData, so
// that copy must never be changeable by the user: only the elevated set-up (a second start of this
// program through the elevation prompt: platform/elevated_step.h, mesh_platform_elevated.cpp)
// writes it, into a folder that only Administrators and SYSTEM may change. This side only reads
// and compares: a copy that is missing, differs from the client beside the program or lies in a
// folder that ordinary users may change means the elevated set-up has to run, and until it has,
// the client beside the program is the one every command runs.

#include "platform/mesh_platform.h"

#include "platform/elevated_step.h"
#include "platform/windows/mesh_platform_windows.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"
#include "platform/windows_command_line.h"

#include <windows.h>

#include <aclapi.h>
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <objbase.h>
#include <optional>
#include <sddl.h>
#include <shellapi.h>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

namespace fs = std::filesystem;

namespace mesh_windows {

std::string path_text(fs::path const& path) { return win::to_utf8(path.native()); }

namespace {

// The variable's value; nothing when it is missing or not valid Unicode (a lone surrogate).
std::optional<std::wstring> environment_text(wchar_t const* name)
{
    DWORD const size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(::GetEnvironmentVariableW(name, value.data(), size));
    for (std::size_t i = 0; i < value.size(); ++i) {
        bool const high = value[i] >= 0xD800 && value[i] <= 0xDBFF;
        bool const low = value[i] >= 0xDC00 && value[i] <= 0xDFFF;
        if (low || (high && (i + 1 == value.size() || value[i + 1] < 0xDC00 || value[i + 1] > 0xDFFF)))
            return std::nullopt;
        if (high)
            ++i;
    }
    return value;
}

} // namespace

fs::path copy_folder()
{
    return fs::path(environment_text(L"ProgramData").value_or(L"C:\\ProgramData")) / L"Velmora" / L"netbird";
}

fs::path running_program_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD const length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        if (length < path.size()) {
            path.resize(length);
            return fs::path(path);
        }
        path.resize(path.size() * 2);
    }
}

bool is_file(fs::path const& path)
{
    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace mesh_windows

namespace {

using namespace mesh_windows;

constexpr char const* default_service_key = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\netbird";

using win::Handle;
using win::os_error;
using win::to_utf8;
using win::to_wide;

Handle open_for_reading(fs::path const& path)
{
    return Handle(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
        FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

// One version of one file: which file it is, its size and its last write.
struct FileStamp {
    std::uint64_t volume { 0 };
    std::uint64_t index { 0 };
    std::uint64_t size { 0 };
    std::uint64_t written { 0 };
    bool operator==(FileStamp const&) const = default;
};

std::uint64_t joined(DWORD high, DWORD low) { return (std::uint64_t(high) << 32) | low; }

std::optional<FileStamp> stamp_of(HANDLE file)
{
    BY_HANDLE_FILE_INFORMATION information {};
    if (!::GetFileInformationByHandle(file, &information))
        return std::nullopt;
    return FileStamp { information.dwVolumeSerialNumber, joined(information.nFileIndexHigh, information.nFileIndexLow),
        joined(information.nFileSizeHigh, information.nFileSizeLow),
        joined(information.ftLastWriteTime.dwHighDateTime, information.ftLastWriteTime.dwLowDateTime) };
}

// Pairs of file versions already found equal. Every mesh command asks for the client, and reading
// tens of megabytes each time would be wasted while neither file has changed since.
class VerifiedPairs {
public:
    bool contains(FileStamp const& first, FileStamp const& second)
    {
        std::lock_guard lock(m_mutex);
        return std::find(m_pairs.begin(), m_pairs.end(), std::pair(first, second)) != m_pairs.end();
    }
    void add(FileStamp const& first, FileStamp const& second)
    {
        std::lock_guard lock(m_mutex);
        m_pairs.emplace_back(first, second);
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<FileStamp, FileStamp>> m_pairs;
};

// Byte for byte: a copy of another build that happens to have the same size is still another
// program, and it is the one the service would run as SYSTEM.
bool same_contents(fs::path const& first, fs::path const& second, VerifiedPairs& verified)
{
    Handle a = open_for_reading(first);
    Handle b = open_for_reading(second);
    if (!a || !b)
        return false;
    auto const stamp_a = stamp_of(a.get());
    auto const stamp_b = stamp_of(b.get());
    if (!stamp_a || !stamp_b || stamp_a->size != stamp_b->size)
        return false;
    if (verified.contains(*stamp_a, *stamp_b))
        return true;
    std::vector<char> buffer_a(1 << 20);
    std::vector<char> buffer_b(1 << 20);
    for (;;) {
        DWORD got_a = 0;
        DWORD got_b = 0;
        if (!::ReadFile(a.get(), buffer_a.data(), static_cast<DWORD>(buffer_a.size()), &got_a, nullptr)
            || !::ReadFile(b.get(), buffer_b.data(), static_cast<DWORD>(buffer_b.size()), &got_b, nullptr)
            || got_a != got_b)
            return false;
        if (got_a == 0)
            break;
        if (!std::equal(buffer_a.begin(), buffer_a.begin() + got_a, buffer_b.begin()))
            return false;
    }
    verified.add(*stamp_a, *stamp_b);
    return true;
}

// Whether the object's access list lets any of the groups every user belongs to (Everyone,
// Authenticated Users, Users, Interactive) change it, or cannot be read at all.
bool ordinary_users_may_change(fs::path const& path)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(
            path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return true;
    bool may_change = dacl == nullptr; // no list at all lets everyone in
    WELL_KNOWN_SID_TYPE const groups[]
        = { WinWorldSid, WinAuthenticatedUserSid, WinBuiltinUsersSid, WinInteractiveSid };
    DWORD const change_rights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_WRITE_EA | FILE_WRITE_ATTRIBUTES
        | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;
    for (DWORD i = 0; dacl && !may_change && i < dacl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(dacl, i, &entry))
            continue;
        auto const* header = static_cast<ACE_HEADER const*>(entry);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE))
            continue;
        auto const* allowed = static_cast<ACCESS_ALLOWED_ACE const*>(entry);
        if (!(allowed->Mask & change_rights))
            continue;
        PSID const sid = const_cast<DWORD*>(&allowed->SidStart);
        for (auto const group : groups)
            may_change = may_change || ::IsWellKnownSid(sid, group);
    }
    ::LocalFree(descriptor);
    return may_change;
}

// The copy that the service may run: the same client (and driver, when one is shipped) as beside
// the program, in a folder ordinary users cannot change.
bool copy_in_order(fs::path const& program_folder, fs::path const& folder, VerifiedPairs& verified)
{
    if (!same_contents(program_folder / client_file, folder / client_file, verified))
        return false;
    if (is_file(program_folder / driver_file)
        && !same_contents(program_folder / driver_file, folder / driver_file, verified))
        return false;
    return !ordinary_users_may_change(folder) && !ordinary_users_may_change(folder / client_file);
}

std::optional<std::vector<BYTE>> read_value(HKEY key, wchar_t const* name, DWORD& type)
{
    DWORD size = 0;
    if (::RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<BYTE> data(size);
    if (::RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return data;
}

std::wstring lower_case(std::wstring const& text)
{
    if (text.empty())
        return text;
    int const length = static_cast<int>(text.size());
    int const needed
        = ::LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length, nullptr, 0, nullptr, nullptr, 0);
    std::wstring lower(static_cast<std::size_t>(std::max(needed, 0)), L'\0');
    ::LCMapStringEx(
        LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, text.data(), length, lower.data(), needed, nullptr, nullptr, 0);
    return lower;
}

// The service key's verdict after a "status" that answered: in order when the key cannot be
// opened; else when its "ImagePath" (any text type, taken as stored) names the client, letter case
// aside, and its "Start" is not 4 (disabled). Only a 4-byte DWORD, in either byte order, is a
// "Start"; a missing or non-text "ImagePath" names nothing.
bool service_key_runs_client(std::string const& full_name, std::string const& client)
{
    struct Root {
        std::string_view prefix;
        HKEY key;
    };
    for (auto const& root :
        { Root { "HKEY_LOCAL_MACHINE\\", HKEY_LOCAL_MACHINE }, Root { "HKEY_CURRENT_USER\\", HKEY_CURRENT_USER } }) {
        if (!full_name.starts_with(root.prefix))
            continue;
        win::RegKey key;
        if (::RegOpenKeyExW(root.key, to_wide(full_name.substr(root.prefix.size())).c_str(), 0, KEY_READ, key.out())
            != ERROR_SUCCESS)
            return true;
        DWORD type = 0;
        std::wstring image_path;
        if (auto const data = read_value(key.get(), L"ImagePath", type);
            data && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ))
            image_path.assign(reinterpret_cast<wchar_t const*>(data->data()), data->size() / sizeof(wchar_t));
        bool disabled = false;
        if (auto const data = read_value(key.get(), L"Start", type); data && data->size() == 4) {
            auto const& d = *data;
            if (type == REG_DWORD)
                disabled = (d[0] | d[1] << 8 | d[2] << 16 | static_cast<DWORD>(d[3]) << 24) == 4;
            else if (type == REG_DWORD_BIG_ENDIAN)
                disabled = (d[3] | d[2] << 8 | d[1] << 16 | static_cast<DWORD>(d[0]) << 24) == 4;
        }
        bool const names_client = lower_case(image_path).find(lower_case(to_wide(client))) != std::wstring::npos;
        return names_client && !disabled;
    }
    return true; // a key under no known root cannot be opened
}

// The elevated start finds its step here: this file is linked in wherever the platform is made.
[[maybe_unused]] bool const registered = register_elevated_step(mesh_service_step_name, &set_up_mesh_service_elevated);

class WindowsMeshPlatform final : public MeshPlatform {
public:
    explicit WindowsMeshPlatform(MeshPlatformOptions options)
        : m_options(std::move(options))
    {
        if (m_options.program_folder.empty())
            m_options.program_folder = running_program_path().parent_path();
        if (!m_options.sleep)
            m_options.sleep = [](unsigned seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); };
        if (!m_options.elevate)
            m_options.elevate = run_as_administrator;
        if (m_options.service_key.empty())
            m_options.service_key = default_service_key;
    }

    std::string locate_client() override
    {
        if (m_options.program_folder.empty() || !is_file(m_options.program_folder / client_file))
            return "netbird";
        auto const folder = copy_folder();
        if (copy_in_order(m_options.program_folder, folder, m_verified))
            return path_text(folder / client_file);
        return path_text(m_options.program_folder / client_file);
    }

    bool service_runs_client(std::string const& client) override
    {
        // Anything but the copy in order means the set-up has to (re)make it.
        if (client != "netbird" && client != path_text(copy_folder() / client_file))
            return false;
        return client == "netbird" || service_key_runs_client(m_options.service_key, client);
    }

    // The elevated start takes its steps from its own command line, which names the step and
    // nothing else; the client it installs is the one beside it, whatever `client` this side ran.
    void set_up_service(std::string const&) override
    {
        auto const program = running_program_path();
        if (program.empty())
            return;
        // A refused prompt or a failed step is no reason to stop: the command goes on either way.
        (void)m_options.elevate(ProcessRequest {
            path_text(program), { elevated_step_flag, mesh_service_step_name }, m_options.child_time_limit });
        // The service's own start takes a moment after the set-up has ended.
        m_options.sleep(1);
        m_options.sleep(2);
    }

    void sleep_seconds(unsigned seconds) override { m_options.sleep(seconds); }

private:
    MeshPlatformOptions m_options;
    VerifiedPairs m_verified;
};

} // namespace

Result<ProcessOutput> run_as_administrator(ProcessRequest const& request)
{
    // The shell may hand the start to COM; without its own apartment this thread would have none.
    HRESULT const com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    std::wstring const file = to_wide(request.program);
    // The program goes apart from its arguments, which are quoted one by one, so no path in them
    // can split into more arguments or end the list early.
    std::string const line = windows_command_line({}, request.arguments);
    std::wstring const parameters = to_wide(line.size() > 3 ? line.substr(3) : std::string());
    SHELLEXECUTEINFOW info {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.c_str();
    info.nShow = SW_HIDE;
    BOOL const started = ::ShellExecuteExW(&info);
    DWORD const start_error = ::GetLastError();
    if (SUCCEEDED(com))
        ::CoUninitialize();
    if (!started)
        return os_error(start_error);
    if (!info.hProcess)
        return ProcessOutput {};
    Handle process(info.hProcess);
    DWORD const limit = request.time_limit.count() > 0 ? static_cast<DWORD>(request.time_limit.count()) : INFINITE;
    if (::WaitForSingleObject(process.get(), limit) != WAIT_OBJECT_0) {
        ::TerminateProcess(process.get(), 1);
        return make_error(process_timeout_text);
    }
    DWORD exit_code = 0;
    ::GetExitCodeProcess(process.get(), &exit_code);
    return ProcessOutput { exit_code, {}, {} };
}

std::unique_ptr<MeshPlatform> create_mesh_platform(MeshPlatformOptions options)
{
    return std::make_unique<WindowsMeshPlatform>(std::move(options));
}

} // namespace velmora
