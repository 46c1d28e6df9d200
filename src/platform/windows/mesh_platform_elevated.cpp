#if !defined(_WIN32)
#    error "src/platform/windows/ is the Windows backend"
#endif

// The elevated half of the mesh service set-up, run by the program's own elevated start. Needs:
// kernel32 and advapi32. It trusts nothing the user could have changed: it takes the client from
// beside its own program file, makes the copy folder so that only Administrators and SYSTEM may
// change it (taking it back from whoever made it before, and emptying it), and has the copy, not
// the shipped client, install the service that runs as SYSTEM.

#include "platform/windows/mesh_platform_windows.h"
#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"
#include "platform/windows_command_line.h"

#include <windows.h>

#include <aclapi.h>
#include <optional>
#include <sddl.h>
#include <thread>
#include <vector>

namespace velmora {

namespace {

namespace fs = std::filesystem;
using namespace mesh_windows;
using win::Handle;
using win::os_error;
using win::to_wide;

constexpr auto elevated_child_time_limit = std::chrono::seconds(120);
constexpr int no_copy_exit_code = 1;

// Owned by Administrators; Administrators and SYSTEM may do anything, ordinary users only read and
// run; nothing inherited from the folder above, everything passed on to what is inside.
constexpr wchar_t const* admin_only_folder_sddl = L"O:BAD:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";

void enable_privilege(wchar_t const* name)
{
    HANDLE raw = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &raw))
        return;
    Handle token(raw);
    TOKEN_PRIVILEGES privileges {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (::LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid))
        ::AdjustTokenPrivileges(token.get(), FALSE, &privileges, 0, nullptr, nullptr);
}

// Removes what is at `path` without ever following a link or junction: an entry planted there
// must not lead an administrator's deletion into some other folder.
void remove_tree(fs::path const& path)
{
    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        ::SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        ::DeleteFileW(path.c_str());
        return;
    }
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        WIN32_FIND_DATAW entry {};
        HANDLE const search = ::FindFirstFileW((path / L"*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                std::wstring_view const name(entry.cFileName);
                if (name != L"." && name != L"..")
                    remove_tree(path / entry.cFileName);
            } while (::FindNextFileW(search, &entry));
            ::FindClose(search);
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

// A real folder at `path` that only Administrators and SYSTEM may change: made so from the start
// when new; an existing one (perhaps made by a user beforehand) gets its owner and access list
// replaced, and a link or junction in its place is removed first.
Result<void> make_admin_only_folder(fs::path const& path)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(
            admin_only_folder_sddl, SDDL_REVISION_1, &descriptor, nullptr))
        return os_error(::GetLastError());
    struct Free {
        PSECURITY_DESCRIPTOR descriptor;
        ~Free() { ::LocalFree(descriptor); }
    } const free_descriptor { descriptor };

    DWORD const attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES
        && ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)))
        remove_tree(path);

    SECURITY_ATTRIBUTES security { sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE };
    if (::CreateDirectoryW(path.c_str(), &security))
        return {};
    if (::GetLastError() != ERROR_ALREADY_EXISTS)
        return os_error(::GetLastError());

    PSID owner = nullptr;
    PACL dacl = nullptr;
    BOOL defaulted = FALSE;
    BOOL present = FALSE;
    ::GetSecurityDescriptorOwner(descriptor, &owner, &defaulted);
    ::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    std::wstring name = path.native();
    DWORD const set = ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, owner, nullptr,
        dacl, nullptr);
    if (set != ERROR_SUCCESS)
        return os_error(set);
    return {};
}

// The folder holds the two copies and nothing else: whatever else is found there (a library
// planted beside the client, say) goes, and the copies come fresh, so they take the folder's
// access list.
std::optional<fs::path> refresh_copy(fs::path const& program_folder, fs::path const& folder)
{
    auto const parent = folder.parent_path();
    if (!make_admin_only_folder(parent) || !make_admin_only_folder(folder))
        return std::nullopt;
    WIN32_FIND_DATAW entry {};
    HANDLE const search = ::FindFirstFileW((folder / L"*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring_view const name(entry.cFileName);
            if (name != L"." && name != L"..")
                remove_tree(folder / entry.cFileName);
        } while (::FindNextFileW(search, &entry));
        ::FindClose(search);
    }
    auto const target = folder / client_file;
    // A client the service still holds cannot be replaced; the copy that is there then serves.
    ::CopyFileW((program_folder / client_file).c_str(), target.c_str(), FALSE);
    if (is_file(program_folder / driver_file))
        ::CopyFileW((program_folder / driver_file).c_str(), (folder / driver_file).c_str(), FALSE);
    if (!is_file(target))
        return std::nullopt;
    return target;
}

// One step of the elevated set-up: no window, waited for within its limit, its outcome not read
// (a step that fails does not stop the next). A bare program name is found the system's way.
void run_step(std::string const& program, std::vector<std::string> const& arguments)
{
    std::wstring command = to_wide(windows_command_line(program, arguments));
    bool const bare = program.find('\\') == std::string::npos;
    std::wstring const application = bare ? std::wstring() : to_wide(program);
    STARTUPINFOW startup {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process {};
    if (!::CreateProcessW(bare ? nullptr : application.c_str(), command.data(), nullptr, nullptr, FALSE,
            CREATE_NO_WINDOW, nullptr, nullptr, &startup, &process))
        return;
    Handle const thread(process.hThread);
    Handle const child(process.hProcess);
    auto const limit = std::chrono::duration_cast<std::chrono::milliseconds>(elevated_child_time_limit).count();
    if (::WaitForSingleObject(child.get(), static_cast<DWORD>(limit)) != WAIT_OBJECT_0)
        ::TerminateProcess(child.get(), 1);
}

} // namespace

int set_up_mesh_service_elevated()
{
    // An administrator may be denied by a folder's old access list; these let the step take it back.
    enable_privilege(L"SeTakeOwnershipPrivilege");
    enable_privilege(L"SeRestorePrivilege");

    auto const program_folder = running_program_path().parent_path();
    std::wstring system_folder(MAX_PATH, L'\0');
    system_folder.resize(::GetSystemDirectoryW(system_folder.data(), MAX_PATH));
    // A bare program name is looked up in the current folder first; the elevated start's must not
    // be one the user chose.
    ::SetCurrentDirectoryW(system_folder.c_str());
    run_step(path_text(fs::path(system_folder) / L"sc.exe"), { "stop", "netbird" });
    std::this_thread::sleep_for(std::chrono::seconds(3));

    std::string client = "netbird";
    if (!program_folder.empty() && is_file(program_folder / client_file)) {
        auto const copy = refresh_copy(program_folder, copy_folder());
        if (!copy)
            return no_copy_exit_code;
        client = path_text(*copy);
    }
    for (char const* step : { "uninstall", "install", "start" })
        run_step(client, { "service", step });
    return 0;
}

} // namespace velmora
