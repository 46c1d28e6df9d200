#if !defined(__linux__)
#    error "Linux only"
#endif

// The single-instance channel over a Unix socket. Needs: the C library only (os_error.h brings GLib's
// headers only). The lock and the socket live in the user's runtime folder ($XDG_RUNTIME_DIR when it
// is the user's private folder, else a private folder of ours under /tmp); a lock held by a running
// instance tells a later start to hand over, a socket left by a crashed one is simply replaced.

#include "platform/single_instance.h"

#include "platform/linux/os_error.h"
#include "platform/linux/unique_fd.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace velmora {

namespace {

constexpr auto io_timeout = std::chrono::seconds(5);
constexpr int connect_attempts = 50; // with 100 ms between them
constexpr char ack_byte = '1';

using Fd = UniqueFd;

// A folder that only this user can enter: owned by us, a real directory, no access for others. Our
// own fallback folder is tightened when needed; someone else's runtime folder is only checked.
Result<void> check_private_directory(std::string const& path, bool ours)
{
    struct stat info { };
    if (::lstat(path.c_str(), &info) != 0)
        return os_error(errno);
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return make_error("la carpeta " + path + " no pertenece a este usuario");
    if ((info.st_mode & 077) != 0) {
        if (!ours)
            return make_error("la carpeta " + path + " no es privada");
        if (::chmod(path.c_str(), 0700) != 0)
            return os_error(errno);
    }
    return {};
}

Result<std::string> runtime_directory()
{
    if (char const* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        if (check_private_directory(runtime, false))
            return std::string(runtime);
    }
    std::string fallback = "/tmp/velmora-" + std::to_string(::getuid());
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST)
        return os_error(errno);
    if (auto checked = check_private_directory(fallback, true); !checked)
        return checked.error();
    return fallback;
}

bool peer_is_this_user(int fd)
{
    struct ucred credentials { };
    socklen_t length = sizeof credentials;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == ::getuid();
}

void set_timeouts(int fd)
{
    timeval timeout {};
    timeout.tv_sec = std::chrono::duration_cast<std::chrono::seconds>(io_timeout).count();
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

Result<sockaddr_un> socket_address(std::string const& path)
{
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return make_error("la ruta del canal de instancia única es demasiado larga: " + path);
    std::copy(path.begin(), path.end(), address.sun_path);
    return address;
}

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        auto written = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Everything up to the peer's end of writing; nothing when it exceeds the limit or stalls.
std::optional<std::string> read_all(int fd)
{
    std::string data;
    char buffer[64 * 1024];
    for (;;) {
        auto got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return data;
        if (data.size() + static_cast<std::size_t>(got) > max_hand_over_bytes)
            return std::nullopt;
        data.append(buffer, static_cast<std::size_t>(got));
    }
}

class UnixInstanceListener final : public InstanceListener {
public:
    UnixInstanceListener(Fd lock, Fd socket, std::string socket_path, HandOverCallback callback)
        : m_lock(std::move(lock))
        , m_socket(std::move(socket))
        , m_stop(::eventfd(0, EFD_CLOEXEC))
        , m_socket_path(std::move(socket_path))
        , m_callback(std::move(callback))
    {
        m_thread = std::thread([this] { serve(); });
    }

    ~UnixInstanceListener() override
    {
        std::uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(m_stop.get(), &one, sizeof one);
        m_thread.join();
        ::unlink(m_socket_path.c_str());
    }

private:
    void serve()
    {
        for (;;) {
            pollfd fds[2] = { { m_socket.get(), POLLIN, 0 }, { m_stop.get(), POLLIN, 0 } };
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            if (fds[1].revents)
                return;
            if (fds[0].revents & POLLIN)
                serve_one(Fd(::accept4(m_socket.get(), nullptr, nullptr, SOCK_CLOEXEC)));
        }
    }

    void serve_one(Fd client)
    {
        if (!client || !peer_is_this_user(client.get()))
            return;
        set_timeouts(client.get());
        auto message = read_all(client.get());
        if (!message)
            return;
        auto hand_over = decode_hand_over(*message);
        if (!hand_over)
            return;
        write_all(client.get(), std::string_view(&ack_byte, 1));
        m_callback(std::move(*hand_over));
    }

    Fd m_lock;
    Fd m_socket;
    Fd m_stop;
    std::string m_socket_path;
    HandOverCallback m_callback;
    std::thread m_thread;
};

Result<Fd> listen_on(std::string const& path)
{
    VELMORA_TRY(auto address, socket_address(path));
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return os_error(errno);
    // We hold the lock, so whatever socket is there was left by an instance that is gone.
    ::unlink(path.c_str());
    if (::bind(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(sockaddr_un)) != 0)
        return os_error(errno);
    ::chmod(path.c_str(), 0600);
    if (::listen(fd.get(), 8) != 0)
        return os_error(errno);
    return fd;
}

// True when the running instance took the hand-over; false when nobody listens (yet).
Result<bool> hand_over_to_running(std::string const& path, HandOver const& this_start)
{
    VELMORA_TRY(auto address, socket_address(path));
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return os_error(errno);
    if (::connect(fd.get(), reinterpret_cast<sockaddr const*>(&address), sizeof(sockaddr_un)) != 0)
        return false;
    if (!peer_is_this_user(fd.get()))
        return make_error("el canal de instancia única pertenece a otro usuario");
    set_timeouts(fd.get());
    if (!write_all(fd.get(), encode_hand_over(this_start)))
        return os_error(errno);
    ::shutdown(fd.get(), SHUT_WR);
    char ack = 0;
    auto got = ::recv(fd.get(), &ack, 1, 0);
    if (got != 1 || ack != ack_byte)
        return make_error("la instancia en marcha no confirmó la entrega");
    return true;
}

} // namespace

Result<InstanceClaim> claim_single_instance(std::string_view identifier, HandOver const& this_start,
    HandOverCallback on_hand_over, std::optional<std::string> directory)
{
    std::string folder;
    if (directory) {
        folder = *directory;
    } else {
        VELMORA_TRY(folder, runtime_directory());
    }
    std::string base = folder + "/" + std::string(identifier);
    std::string lock_path = base + ".lock";
    std::string socket_path = base + ".sock";

    for (int attempt = 0; attempt < connect_attempts; ++attempt) {
        Fd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!lock)
            return os_error(errno);
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            VELMORA_TRY(Fd socket, listen_on(socket_path));
            return InstanceClaim { std::make_unique<UnixInstanceListener>(
                std::move(lock), std::move(socket), socket_path, std::move(on_hand_over)) };
        }
        if (errno != EWOULDBLOCK)
            return os_error(errno);
        VELMORA_TRY(bool handed, hand_over_to_running(socket_path, this_start));
        if (handed)
            return InstanceClaim {};
        // The running instance holds the lock but is not listening yet (or is just ending).
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return make_error("no se pudo entregar el arranque a la instancia en marcha");
}

} // namespace velmora
