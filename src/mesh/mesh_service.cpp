/*
 * Moves the blocking mesh sequences off the caller's thread. The public calls wrap a sequence and
 * its reply into a job; the single worker takes jobs from the front, runs each against the shared
 * control and sends the result. The mutex guards the queue and the stop flag, not the control,
 * which the worker alone uses.
 */
#include "mesh/mesh_service.h"

#include <exception>
#include <optional>

namespace velmora {

namespace {

CommandResult text_reply(Result<std::string> const& result)
{
    if (!result)
        return CommandResult::failure(result.error().text);
    return CommandResult::success(write_json(Json(result.value())));
}

} // namespace

// The control keeps a reference to the platform, so it is built from the member: the parameter is
// already empty after the move.
MeshService::MeshService(std::unique_ptr<MeshPlatform> platform, std::chrono::milliseconds child_time_limit)
    : m_platform(std::move(platform))
    , m_control(*m_platform, child_time_limit)
    , m_worker([this] { run_worker(); })
{ }

MeshService::~MeshService()
{
    std::deque<Job> dropped;
    {
        // The jobs are only swapped out under the lock. Their replies answer after it is released,
        // so no reply runs with the mutex held.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    // Queued calls answer their failure now, not after the running sequence.
    dropped.clear();
    m_wake.notify_all();
    m_worker.join();
}

void MeshService::enqueue(std::function<CommandResult(MeshControl&)> body, Reply reply)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return; // the reply, dropped here, answers its failure
        m_jobs.push_back(Job { std::move(body), std::move(reply) });
    }
    m_wake.notify_one();
}

void MeshService::run_worker()
{
    while (true) {
        std::optional<Job> job;
        {
            std::unique_lock lock(m_mutex);
            // The condition is checked under the lock, so a job queued before the wait begins is
            // not missed. Stopping takes precedence over jobs still queued.
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job.emplace(std::move(m_jobs.front()));
            m_jobs.pop_front();
        }
        // Nothing thrown leaves the worker: it becomes the call's failure text.
        CommandResult result = CommandResult::failure(Reply::unanswered_text);
        try {
            // Runs without the lock, so new calls can be queued during a long sequence.
            result = job->body(m_control);
        } catch (std::exception const& error) {
            result = CommandResult::failure(error.what());
        } catch (...) {
            result = CommandResult::failure(Reply::unanswered_text);
        }
        job->reply.send(std::move(result));
    }
}

void MeshService::up(std::string management_url, std::string setup_key, Reply reply)
{
    // The closure owns both strings because it runs after the caller has returned.
    enqueue([management_url = std::move(management_url), setup_key = std::move(setup_key)](
                MeshControl& control) { return text_reply(control.up(management_url, setup_key)); },
        std::move(reply));
}

void MeshService::reconnect(Reply reply)
{
    enqueue([](MeshControl& control) { return text_reply(control.reconnect()); }, std::move(reply));
}

void MeshService::status(Reply reply)
{
    enqueue([](MeshControl& control) { return text_reply(control.status()); }, std::move(reply));
}

void MeshService::down(Reply reply)
{
    enqueue(
        [](MeshControl& control) {
            auto const result = control.down();
            // This is already JSON text, so it does not pass through write_json.
            return result ? CommandResult::success("null") : CommandResult::failure(result.error().text);
        },
        std::move(reply));
}

} // namespace velmora
