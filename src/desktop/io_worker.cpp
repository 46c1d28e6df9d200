/*
 * Runs posted tasks one at a time on a single thread. post() appends and run() takes from the
 * front, both under m_mutex, which also guards m_stopping.
 */
#include "desktop/io_worker.h"

namespace velmora {

DesktopIoWorker::DesktopIoWorker()
    : m_thread([this] { run(); })
{ }

DesktopIoWorker::~DesktopIoWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void DesktopIoWorker::post(std::function<void()> task)
{
    {
        std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

TaskRunner DesktopIoWorker::runner()
{
    return [this](std::function<void()> task) { post(std::move(task)); };
}

void DesktopIoWorker::run()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Reached with an empty queue only when stopping: with two tasks still queued, both
            // run before the thread ends.
            if (m_tasks.empty())
                return;
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs without the lock, so post() never waits for a task to finish.
        try {
            task();
        } catch (...) {
            // A task answers its own reply; one that throws must not take the others down with it.
        }
    }
}

} // namespace velmora
