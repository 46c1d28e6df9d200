/*
 * Serves scripted HTTP answers on a loopback port. An acceptor thread polls the listener and
 * starts one thread per connection, which reads the request head, picks a route and sends the
 * answer whole, in chunks or held at a Gate. m_mutex guards the routes and the recorded targets,
 * shared between those threads and the test. Waits for sockets and gates are cut into 20 ms slices
 * so that each thread notices m_stopping and the destructor can join it.
 */
#include "support/loopback_http_server.h"

#include <stdexcept>

// The Windows test program builds this server too: Winsock in place of the few POSIX calls.
#if defined(_WIN32)
#    include <winsock2.h>
#    include <ws2tcpip.h>
#else
#    include <arpa/inet.h>
#    include <netinet/in.h>
#    include <poll.h>
#    include <sys/socket.h>
#    include <unistd.h>
#endif

namespace velmora::testing {

namespace {

#if defined(_WIN32)
// Winsock has no SIGPIPE, so send needs no flag here.
int const no_sigpipe = 0;
int open_socket() { return static_cast<int>(::socket(AF_INET, SOCK_STREAM, 0)); }
int accept_connection(int listener)
{
    return static_cast<int>(::accept(static_cast<SOCKET>(listener), nullptr, nullptr));
}
// Gives 1 when ready, 0 when the time ran out and -1 when polling failed. A hang-up or error
// counts as ready, so that the next recv reports it.
int wait_readable(int socket, int milliseconds)
{
    WSAPOLLFD ready { static_cast<SOCKET>(socket), POLLRDNORM, 0 };
    int const count = ::WSAPoll(&ready, 1, milliseconds);
    return count > 0 && (ready.revents & (POLLRDNORM | POLLHUP | POLLERR)) ? 1 : count < 0 ? -1 : 0;
}
void close_socket(int socket) { ::closesocket(static_cast<SOCKET>(socket)); }
struct SocketLibrary {
    SocketLibrary()
    {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~SocketLibrary() { ::WSACleanup(); }
};
#else
// Without this flag, sending to a client that has hung up would raise SIGPIPE and by default end
// the whole test program.
int const no_sigpipe = MSG_NOSIGNAL;
int open_socket() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
int accept_connection(int listener) { return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC); }
// Same results as the Windows version. A peer closing its side also sets POLLIN, and recv then
// returns 0.
int wait_readable(int socket, int milliseconds)
{
    pollfd ready { socket, POLLIN, 0 };
    int const count = ::poll(&ready, 1, milliseconds);
    return count > 0 && (ready.revents & POLLIN) ? 1 : count < 0 ? -1 : 0;
}
void close_socket(int socket) { ::close(socket); }
struct SocketLibrary {
    SocketLibrary() { }
};
#endif

} // namespace

void Gate::open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
}

bool Gate::wait(std::atomic<bool> const& stopping)
{
    std::unique_lock lock(m_mutex);
    // Never reset, so wait_for_arrival succeeds at once even when it is called after the arrival.
    m_arrived = true;
    m_changed.notify_all();
    // Setting stopping does not notify m_changed, so the wait wakes every 20 ms to look at it. A
    // stop without an opening returns false.
    while (!m_open && !stopping)
        m_changed.wait_for(lock, std::chrono::milliseconds(20));
    return m_open;
}

bool Gate::wait_for_arrival(std::chrono::milliseconds limit)
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_arrived; });
}

LoopbackHttpServer::LoopbackHttpServer()
{
    // Built once, before the first socket is opened, and kept until the program ends; on Windows
    // socket calls fail before WSAStartup.
    static SocketLibrary const library;
    m_listener = open_socket();
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free one; getsockname below reads back which, for url().
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback server could not listen");
    m_port = ntohs(address.sin_port);
    // Started last, because the thread uses the listener straight away.
    m_acceptor = std::thread([this] { accept_loop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_stopping = true;
    // The acceptor goes first: it alone adds to m_connections, so after this join the list can be
    // walked without the lock. The listener is closed last because the acceptor polls it.
    m_acceptor.join();
    for (auto& connection : m_connections)
        connection.join();
    close_socket(m_listener);
}

void LoopbackHttpServer::route(std::string const& path, Route answer)
{
    std::lock_guard lock(m_mutex);
    m_routes[path] = std::move(answer);
}

void LoopbackHttpServer::route(std::string const& path, ScriptedAnswer answer)
{
    // Each request gets a copy of the answer, but the copies share one Gate through its pointer,
    // so opening it releases them all.
    route(path, [answer] { return answer; });
}

std::string LoopbackHttpServer::url(std::string const& path_and_query) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path_and_query;
}

std::vector<std::string> LoopbackHttpServer::targets() const
{
    std::lock_guard lock(m_mutex);
    return m_targets;
}

void LoopbackHttpServer::accept_loop()
{
    while (!m_stopping) {
        if (wait_readable(m_listener, 20) <= 0)
            continue;
        int const connection = accept_connection(m_listener);
        if (connection < 0)
            continue;
        std::lock_guard lock(m_mutex);
        m_connections.emplace_back([this, connection] {
            // serve returns from several places; closing here covers each of them.
            serve(connection);
            close_socket(connection);
        });
    }
}

namespace {

bool send_all(int connection, std::string_view bytes)
{
    while (!bytes.empty()) {
        // send may take only part of the bytes, so the loop drops what went out and sends the
        // rest.
        auto const sent = ::send(connection, bytes.data(), bytes.size(), no_sigpipe);
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

std::string reason_for(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    default:
        return "Status";
    }
}

} // namespace

void LoopbackHttpServer::serve(int connection)
{
    std::string request;
    char buffer[4096];
    // Reads up to the blank line that ends the head; one recv may bring only a piece of it.
    while (request.find("\r\n\r\n") == std::string::npos) {
        int const readable = m_stopping ? -1 : wait_readable(connection, 20);
        if (readable < 0)
            return;
        if (readable == 0)
            continue;
        auto const received = ::recv(connection, buffer, sizeof buffer, 0);
        if (received <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(received));
    }
    auto const first_space = request.find(' ');
    auto const second_space = request.find(' ', first_space + 1);
    // For "GET /a/b?x=1 HTTP/1.1" the spaces are at 3 and 12, so 8 characters from 4 give
    // "/a/b?x=1" and the path is "/a/b". Without a query, find gives npos and the whole target is
    // kept.
    std::string const target = request.substr(first_space + 1, second_space - first_space - 1);
    std::string const path = target.substr(0, target.find('?'));

    ScriptedAnswer answer { .status = 404, .body = "no such route" };
    {
        std::lock_guard lock(m_mutex);
        m_targets.push_back(target);
        Route const* best = nullptr;
        std::size_t best_length = 0;
        for (auto const& [prefix, route] : m_routes) {
            // A plain text prefix: "/a" also matches "/ab". The >= lets an empty prefix, of length
            // 0, serve as a catch-all.
            if (path.starts_with(prefix) && prefix.size() >= best_length) {
                best = &route;
                best_length = prefix.size();
            }
        }
        // The route runs with m_mutex held, so it must not call route() or targets() on this
        // server, which would lock the mutex again.
        if (best)
            answer = (*best)();
    }

    // A declared length of 100 with a 10-byte body makes the client see the connection close 90
    // bytes early.
    long const length = answer.declared_length >= 0 ? answer.declared_length : static_cast<long>(answer.body.size());
    std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " " + reason_for(answer.status) + "\r\n";
    head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n";
    if (!answer.location.empty())
        head += "Location: " + answer.location + "\r\n";
    head += "\r\n";
    if (!send_all(connection, head))
        return;

    std::string_view body = answer.body;
    if (answer.gate) {
        // The limit keeps held within the body, so a held_after beyond its end sends everything
        // and then waits.
        auto const held = std::min(answer.held_after, body.size());
        if (!send_all(connection, body.substr(0, held)) || !answer.gate->wait(m_stopping))
            return;
        body.remove_prefix(held);
    }
    // A 10-byte body with chunks of 4 goes out as 4, 4 and 2, with a pause after the first two.
    std::size_t const chunk = answer.chunk_size ? answer.chunk_size : std::max<std::size_t>(body.size(), 1);
    while (!body.empty() && !m_stopping) {
        auto const part = body.substr(0, chunk);
        if (!send_all(connection, part))
            return;
        body.remove_prefix(part.size());
        if (!body.empty())
            std::this_thread::sleep_for(answer.pause_between_chunks);
    }
}

} // namespace velmora::testing
