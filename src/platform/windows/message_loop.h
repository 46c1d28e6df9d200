#pragma once

#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// The shell's event loop on Windows: the thread's Win32 message loop, with work from other threads
// handed in through a message-only window of its own. Work posted while a modal loop runs (a menu,
// a window being dragged) still runs, since those loops dispatch the same window's messages.

#include "platform/app.h"

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velmora {

class MessageLoop final : public LoopBackend {
public:
    // On the thread that will run the loop.
    static Result<std::unique_ptr<MessageLoop>> create();
    ~MessageLoop() override;
    MessageLoop(MessageLoop const&) = delete;
    MessageLoop& operator=(MessageLoop const&) = delete;

    // Any thread. Work posted once the loop has ended is dropped.
    void post(std::function<void()> work) override;
    // Loop thread only.
    void quit(int code) override;
    bool on_loop_thread() const override { return std::this_thread::get_id() == m_loop_thread; }

    // Loop thread only: runs until quit(), and answers its code.
    int run();

private:
    explicit MessageLoop(HWND window);
    static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    void run_posted();

    HWND m_window;
    std::thread::id m_loop_thread;
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_queue; // guarded by m_mutex
    bool m_wake_pending { false }; // guarded by m_mutex
    bool m_ended { false }; // guarded by m_mutex
};

} // namespace velmora
