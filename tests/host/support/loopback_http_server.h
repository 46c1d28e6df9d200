#pragma once

// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) with scripted answers per path, for testing
// downloads against a box that answers, fails, redirects, drips or stalls.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

// Holds an answer's body part way until opened (or until the server stops).
class Gate {
public:
    void open();
    // Waits until opened or until stopping is set; true when opened.
    bool wait(std::atomic<bool> const& stopping);
    // Waits until someone is held here (bounded, so a broken test fails instead of hanging).
    bool wait_for_arrival(std::chrono::milliseconds limit);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open { false };
    bool m_arrived { false };
};

struct ScriptedAnswer {
    int status { 200 };
    std::string location {}; // a Location header when not empty
    std::string body {};
    long declared_length { -1 }; // Content-Length; -1 means the body's size
    std::size_t chunk_size { 0 }; // 0: the whole body in one write
    std::chrono::milliseconds pause_between_chunks { 0 };
    // Sends the first held_after bytes, then waits at the gate before the rest.
    std::shared_ptr<Gate> gate {};
    std::size_t held_after { 0 };
};

class LoopbackHttpServer {
public:
    using Route = std::function<ScriptedAnswer()>;

    LoopbackHttpServer();
    LoopbackHttpServer(LoopbackHttpServer const&) = delete;
    LoopbackHttpServer& operator=(LoopbackHttpServer const&) = delete;
    ~LoopbackHttpServer();

    // Answers requests whose path (without the query) begins with path, the longest such route
    // winning; unknown paths get 404.
    void route(std::string const& path, Route answer);
    void route(std::string const& path, ScriptedAnswer answer);

    std::string url(std::string const& path_and_query) const;
    // Every request target received, in order of arrival.
    std::vector<std::string> targets() const;

private:
    void accept_loop();
    void serve(int connection);

    int m_listener { -1 };
    int m_port { 0 };
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    std::map<std::string, Route> m_routes;
    std::vector<std::string> m_targets;
    std::vector<std::thread> m_connections;
    std::thread m_acceptor;
};

} // namespace velmora::testing
