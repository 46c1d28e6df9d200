#include "platform/task_pool.h"

#include <algorithm>

namespace velmora {

TaskPool::TaskPool(std::size_t thread_count)
{
    thread_count = std::max<std::size_t>(thread_count, 1);
    m_workers.reserve(thread_count);
    for (std::size_t i = 0; i < thread_count; ++i)
        m_workers.emplace_back([this] { work(); });
}

TaskPool::~TaskPool() { shutdown(); }

bool TaskPool::post(Task task)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_stopping) {
            m_queue.push_back(std::move(task));
            m_wake.notify_one();
            return true;
        }
    }
    // Destroyed outside the lock: its destructor may answer a page, which must not wait on us.
    task = Task();
    return false;
}

void TaskPool::shutdown()
{
    std::deque<Task> dropped;
    std::vector<std::thread> workers;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_queue);
        workers.swap(m_workers);
    }
    m_wake.notify_all();
    dropped.clear();
    for (auto& worker : workers)
        worker.join();
}

void TaskPool::work()
{
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_stopping)
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Nothing thrown may end a worker; a task that wants its failure seen catches it itself.
        try {
            task();
        } catch (...) { }
    }
}

} // namespace velmora
