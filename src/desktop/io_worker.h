#pragma once

// One background thread for the file reads and screen captures, taking tasks in call order: the
// loop stays free, and at most one large file is held in memory at a time.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "desktop/desktop_services.h"

namespace velmora {

class DesktopIoWorker {
public:
    DesktopIoWorker();
    ~DesktopIoWorker(); // runs what is queued, then joins
    DesktopIoWorker(DesktopIoWorker const&) = delete;
    DesktopIoWorker& operator=(DesktopIoWorker const&) = delete;

    // Any thread.
    void post(std::function<void()> task);

    // A TaskRunner that posts here; the worker must outlive every use of it.
    TaskRunner runner();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping { false };
    std::thread m_thread;
};

} // namespace velmora
