#pragma once

// A small fixed set of worker threads for work that must not hold up the event loop. Tasks are
// posted from any thread and run in posting order, several at a time.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora {

// A callable that may own move-only things (a command's Reply), which std::function cannot hold.
class Task {
public:
    Task() = default;

    template<typename F, typename = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Task>>>
    Task(F&& function) // NOLINT(google-explicit-constructor): a lambda is posted as it is
        : m_callable(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(function)))
    { }

    explicit operator bool() const { return static_cast<bool>(m_callable); }
    void operator()() { m_callable->call(); }

private:
    struct Concept {
        virtual ~Concept() = default;
        virtual void call() = 0;
    };
    template<typename F>
    struct Model final : Concept {
        explicit Model(F function)
            : m_function(std::move(function))
        { }
        void call() override { m_function(); }
        F m_function;
    };

    std::unique_ptr<Concept> m_callable;
};

class TaskPool {
public:
    static constexpr std::size_t default_thread_count = 4;

    explicit TaskPool(std::size_t thread_count = default_thread_count);
    TaskPool(TaskPool const&) = delete;
    TaskPool& operator=(TaskPool const&) = delete;
    ~TaskPool();

    // False once shutdown has begun; the task is then destroyed unrun, so whatever it owns (a Reply)
    // answers for itself.
    bool post(Task task);

    // Stops taking tasks, destroys those not yet started, lets each worker finish the task it is
    // running and joins them. Safe to call more than once, from any thread but a worker's own.
    void shutdown();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Task> m_queue;
    bool m_stopping { false };
    std::vector<std::thread> m_workers;
};

} // namespace velmora
