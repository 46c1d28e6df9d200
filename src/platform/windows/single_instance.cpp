#if !defined(_WIN32)
#    error "src/platform/windows/ is the Windows backend"
#endif

// The single-instance channel on Windows. Needs: kernel32 and advapi32 only. A named mutex tells a
// later start that an instance runs; a named pipe carries its hand-over. Both names carry the
// user's SID, both objects admit only that user, the pipe takes no remote clients, and a later
// start checks that the pipe it reached is owned by its own user before it writes a byte. The
// `directory` of a claim (tests use their own) adds a hash of it to both names, since Windows has
// no folder for such objects. A message on the pipe is a 4-byte little-endian length and the
// encoded hand-over; the listener answers one byte when it took it.

#include "platform/single_instance.h"

#include "platform/windows/win_error.h"
#include "platform/windows/win_handle.h"
#include "platform/windows/win_text.h"

#include <windows.h>

#include <aclapi.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <sddl.h>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr DWORD io_timeout_ms = 5000;
constexpr int connect_attempts = 50; // with 100 ms between them
constexpr char ack_byte = '1';
constexpr char const* foreign_channel_text = "el canal de instancia única pertenece a otro usuario";

using win::Handle;
using win::last_error;
using win::os_error;
using win::to_utf8;
using win::to_wide;

class User {
public:
    static Result<User> current()
    {
        HANDLE raw = nullptr;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
            return last_error();
        Handle token(raw);
        DWORD size = 0;
        ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
        User user;
        user.m_token_user.resize(size);
        if (!::GetTokenInformation(token.get(), TokenUser, user.m_token_user.data(), size, &size))
            return last_error();
        wchar_t* text = nullptr;
        if (!::ConvertSidToStringSidW(user.sid(), &text))
            return last_error();
        user.m_sid_text = to_utf8(text);
        ::LocalFree(text);
        return user;
    }

    PSID sid() const { return reinterpret_cast<TOKEN_USER const*>(m_token_user.data())->User.Sid; }
    std::string const& sid_text() const { return m_sid_text; }

private:
    std::vector<BYTE> m_token_user;
    std::string m_sid_text;
};

// A security descriptor that is owned by the user and lets only that user in.
class UserOnlySecurity {
public:
    static Result<std::unique_ptr<UserOnlySecurity>> create(User const& user, DWORD access)
    {
        auto security = std::unique_ptr<UserOnlySecurity>(new UserOnlySecurity);
        DWORD const sid_size = ::GetLengthSid(user.sid());
        security->m_owner.resize(sid_size);
        if (!::CopySid(sid_size, security->m_owner.data(), user.sid()))
            return last_error();
        security->m_acl.resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid_size);
        auto* acl = reinterpret_cast<PACL>(security->m_acl.data());
        auto* owner = static_cast<PSID>(security->m_owner.data());
        if (!::InitializeAcl(acl, static_cast<DWORD>(security->m_acl.size()), ACL_REVISION)
            || !::AddAccessAllowedAce(acl, ACL_REVISION, access, owner)
            || !::InitializeSecurityDescriptor(&security->m_descriptor, SECURITY_DESCRIPTOR_REVISION)
            || !::SetSecurityDescriptorOwner(&security->m_descriptor, owner, FALSE)
            || !::SetSecurityDescriptorDacl(&security->m_descriptor, TRUE, acl, FALSE))
            return last_error();
        security->m_attributes = { sizeof(SECURITY_ATTRIBUTES), &security->m_descriptor, FALSE };
        return security;
    }

    SECURITY_ATTRIBUTES* attributes() { return &m_attributes; }

private:
    UserOnlySecurity() = default;

    std::vector<BYTE> m_owner;
    std::vector<BYTE> m_acl;
    SECURITY_DESCRIPTOR m_descriptor {};
    SECURITY_ATTRIBUTES m_attributes {};
};

bool owned_by(HANDLE object, User const& user)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(
            object, SE_KERNEL_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr, &descriptor)
        != ERROR_SUCCESS)
        return false;
    bool const same = owner && ::EqualSid(owner, user.sid());
    ::LocalFree(descriptor);
    return same;
}

std::string name_suffix(User const& user, std::optional<std::string> const& directory)
{
    std::string suffix = "." + user.sid_text();
    if (directory) {
        // FNV-1a: only has to keep the names of different folders apart.
        std::uint64_t hash = 0xcbf29ce484222325ULL;
        for (unsigned char c : *directory)
            hash = (hash ^ c) * 0x100000001b3ULL;
        char digits[17];
        for (int i = 15; i >= 0; --i, hash >>= 4)
            digits[i] = "0123456789abcdef"[hash & 0xF];
        digits[16] = '\0';
        suffix += ".";
        suffix += digits;
    }
    return suffix;
}

// A backslash would open a namespace of its own inside an object name.
std::string object_name(std::string_view identifier)
{
    std::string name(identifier);
    for (char& c : name) {
        if (c == '\\')
            c = '_';
    }
    return name;
}

// One overlapped read or write, waited for until it ends, `stop` is set or the time runs out; an
// unfinished one is cancelled and drained, so the buffer is free again on return. Nothing when the
// transfer failed or did not finish.
std::optional<DWORD> transfer(HANDLE pipe, bool write, void* buffer, DWORD size, HANDLE stop, DWORD timeout_ms)
{
    Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!event)
        return std::nullopt;
    OVERLAPPED overlapped {};
    overlapped.hEvent = event.get();
    BOOL const started = write ? ::WriteFile(pipe, buffer, size, nullptr, &overlapped)
                               : ::ReadFile(pipe, buffer, size, nullptr, &overlapped);
    if (!started && ::GetLastError() != ERROR_IO_PENDING)
        return std::nullopt;
    HANDLE waits[2] = { event.get(), stop };
    DWORD const waited = ::WaitForMultipleObjects(stop ? 2 : 1, waits, FALSE, timeout_ms);
    if (waited != WAIT_OBJECT_0)
        ::CancelIoEx(pipe, &overlapped);
    DWORD done = 0;
    if (!::GetOverlappedResult(pipe, &overlapped, &done, TRUE) || waited != WAIT_OBJECT_0)
        return std::nullopt;
    return done;
}

bool transfer_all(HANDLE pipe, bool write, char* data, std::size_t size, HANDLE stop)
{
    while (size > 0) {
        DWORD const chunk = static_cast<DWORD>(std::min<std::size_t>(size, 64 * 1024));
        auto const done = transfer(pipe, write, data, chunk, stop, io_timeout_ms);
        if (!done || *done == 0)
            return false;
        data += *done;
        size -= *done;
    }
    return true;
}

std::string frame(std::string const& message)
{
    std::string framed;
    auto const size = static_cast<std::uint32_t>(message.size());
    for (int shift = 0; shift < 32; shift += 8)
        framed.push_back(static_cast<char>((size >> shift) & 0xFF));
    return framed + message;
}

class WindowsInstanceListener final : public InstanceListener {
public:
    WindowsInstanceListener(Handle mutex, Handle pipe, Handle stop, HandOverCallback callback)
        : m_mutex(std::move(mutex))
        , m_pipe(std::move(pipe))
        , m_stop(std::move(stop))
        , m_callback(std::move(callback))
    {
        m_thread = std::thread([this] { serve(); });
    }

    ~WindowsInstanceListener() override
    {
        ::SetEvent(m_stop.get());
        m_thread.join();
    }

private:
    bool stopping() const { return ::WaitForSingleObject(m_stop.get(), 0) == WAIT_OBJECT_0; }

    // Waits for the next client; false once the listener is told to stop.
    bool wait_for_client()
    {
        Handle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        OVERLAPPED overlapped {};
        overlapped.hEvent = event.get();
        if (::ConnectNamedPipe(m_pipe.get(), &overlapped))
            return true;
        switch (::GetLastError()) {
        case ERROR_PIPE_CONNECTED:
            return true;
        case ERROR_IO_PENDING:
            break;
        default:
            // A client that came and went before we looked (ERROR_NO_DATA) or a passing failure:
            // free the instance and listen again, without spinning.
            ::DisconnectNamedPipe(m_pipe.get());
            return ::WaitForSingleObject(m_stop.get(), 100) != WAIT_OBJECT_0;
        }
        HANDLE waits[2] = { event.get(), m_stop.get() };
        if (::WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
            ::CancelIoEx(m_pipe.get(), &overlapped);
            DWORD ignored = 0;
            ::GetOverlappedResult(m_pipe.get(), &overlapped, &ignored, TRUE);
            return false;
        }
        DWORD ignored = 0;
        if (!::GetOverlappedResult(m_pipe.get(), &overlapped, &ignored, FALSE)) {
            ::DisconnectNamedPipe(m_pipe.get());
            return !stopping();
        }
        return true;
    }

    void serve()
    {
        while (wait_for_client()) {
            auto hand_over = receive();
            if (hand_over) {
                char ack = ack_byte;
                if (transfer_all(m_pipe.get(), true, &ack, 1, m_stop.get())) {
                    // Disconnecting drops what the client has not read yet, so wait for it to
                    // close its end first.
                    char rest = 0;
                    transfer(m_pipe.get(), false, &rest, 1, m_stop.get(), io_timeout_ms);
                }
            }
            ::DisconnectNamedPipe(m_pipe.get());
            if (hand_over)
                m_callback(std::move(*hand_over));
        }
    }

    std::optional<HandOver> receive()
    {
        char length_bytes[4];
        if (!transfer_all(m_pipe.get(), false, length_bytes, sizeof length_bytes, m_stop.get()))
            return std::nullopt;
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= static_cast<std::uint32_t>(static_cast<unsigned char>(length_bytes[i])) << (8 * i);
        if (length > max_hand_over_bytes)
            return std::nullopt;
        std::string message(length, '\0');
        if (!transfer_all(m_pipe.get(), false, message.data(), message.size(), m_stop.get()))
            return std::nullopt;
        return decode_hand_over(message);
    }

    Handle m_mutex;
    Handle m_pipe;
    Handle m_stop;
    HandOverCallback m_callback;
    std::thread m_thread;
};

// True when the running instance took the hand-over; false when nobody listens (yet).
Result<bool> hand_over_to_running(std::wstring const& pipe_name, User const& user, HandOver const& this_start)
{
    // Identification only: the instance at the other end may learn who we are, never act as us.
    Handle pipe(::CreateFileW(pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
    if (!pipe) {
        DWORD const code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PIPE_BUSY)
            return false;
        if (code == ERROR_ACCESS_DENIED)
            return make_error(foreign_channel_text);
        return os_error(code);
    }
    if (!owned_by(pipe.get(), user))
        return make_error(foreign_channel_text);
    std::string message = frame(encode_hand_over(this_start));
    if (!transfer_all(pipe.get(), true, message.data(), message.size(), nullptr))
        return last_error();
    char ack = 0;
    auto const got = transfer(pipe.get(), false, &ack, 1, nullptr, io_timeout_ms);
    if (!got || *got != 1 || ack != ack_byte)
        return make_error("la instancia en marcha no confirmó la entrega");
    return true;
}

} // namespace

Result<InstanceClaim> claim_single_instance(std::string_view identifier, HandOver const& this_start,
    HandOverCallback on_hand_over, std::optional<std::string> directory)
{
    auto user = User::current();
    if (!user)
        return user.error();
    std::string const name = object_name(identifier) + name_suffix(user.value(), directory);
    std::wstring const mutex_name = to_wide("Local\\" + name);
    std::wstring const pipe_name = to_wide("\\\\.\\pipe\\" + name);
    auto mutex_security = UserOnlySecurity::create(user.value(), MUTEX_ALL_ACCESS);
    if (!mutex_security)
        return mutex_security.error();
    auto pipe_security = UserOnlySecurity::create(user.value(), FILE_ALL_ACCESS);
    if (!pipe_security)
        return pipe_security.error();

    for (int attempt = 0; attempt < connect_attempts; ++attempt) {
        Handle mutex(::CreateMutexW(mutex_security.value()->attributes(), FALSE, mutex_name.c_str()));
        if (!mutex) {
            if (::GetLastError() == ERROR_ACCESS_DENIED)
                return make_error(foreign_channel_text);
            return last_error();
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) {
            // The first instance of the pipe: a pipe of that name made by anyone else makes this
            // fail instead of joining theirs.
            Handle pipe(::CreateNamedPipeW(pipe_name.c_str(),
                PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 4096, 64 * 1024, 0,
                pipe_security.value()->attributes()));
            if (!pipe)
                return ::GetLastError() == ERROR_ACCESS_DENIED ? make_error(foreign_channel_text) : last_error();
            Handle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
            if (!stop)
                return last_error();
            return InstanceClaim { std::make_unique<WindowsInstanceListener>(
                std::move(mutex), std::move(pipe), std::move(stop), std::move(on_hand_over)) };
        }
        mutex.reset();
        auto handed = hand_over_to_running(pipe_name, user.value(), this_start);
        if (!handed)
            return handed.error();
        if (handed.value())
            return InstanceClaim {};
        // The running instance holds the mutex but is not listening yet (or is just ending).
        ::Sleep(100);
    }
    return make_error("no se pudo entregar el arranque a la instancia en marcha");
}

} // namespace velmora
