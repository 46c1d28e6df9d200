#pragma once

// The four mesh commands as the dispatcher calls them: each call is queued and returns at once; one
// worker thread of the service's own runs the sequences one after another in call order and answers
// each reply when its sequence ends. The windows and every other command stay responsive during the
// up to 38 s of status polls of a `mesh_up`.

#include "mesh/mesh_control.h"
#include "platform/command_call.h"
#include "platform/mesh_platform.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class MeshService {
public:
    explicit MeshService(
        std::unique_ptr<MeshPlatform> platform, std::chrono::milliseconds child_time_limit = std::chrono::seconds(120));
    // Queued calls are dropped at once, their replies answering the unanswered-call failure; then
    // waits for the sequence in progress to end.
    ~MeshService();
    MeshService(MeshService const&) = delete;
    MeshService& operator=(MeshService const&) = delete;

    // Any thread. Success values: "conectado" (up, reconnect), the status text (status), null (down).
    void up(std::string management_url, std::string setup_key, Reply reply);
    void reconnect(Reply reply);
    void status(Reply reply);
    void down(Reply reply);

private:
    struct Job {
        std::function<CommandResult(MeshControl&)> body;
        Reply reply;
    };

    void enqueue(std::function<CommandResult(MeshControl&)> body, Reply reply);
    void run_worker();

    std::unique_ptr<MeshPlatform> m_platform;
    MeshControl m_control;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stopping { false };
    std::thread m_worker; // last: starts once everything it uses exists
};

} // namespace velmora
