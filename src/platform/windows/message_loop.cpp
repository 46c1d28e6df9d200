/*
 * Runs one thread's Win32 message loop and lets other threads hand it work. post() queues a
 * function under the mutex and posts a wake-up message to a hidden window; run() dispatches that
 * message to window_procedure, which finds the loop through the window's user data and has
 * run_posted() drain the queue. Windows delivers a window's messages to the thread that created
 * it, so create() and run() must share a thread.
 */
#if !defined(_WIN32)
#    error "This file belongs to the Windows backend"
#endif

// Windows: user32's message loop and a message-only window.

#include "platform/windows/message_loop.h"

#include "platform/log.h"

#include <exception>

namespace velmora {

namespace {

constexpr UINT wake_message = WM_APP + 1;
constexpr wchar_t window_class_name[] = L"VelmoraMessageLoop";

} // namespace

Result<std::unique_ptr<MessageLoop>> MessageLoop::create()
{
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class {};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = window_class_name;
    // A second loop in the same process finds the class already registered, which counts as
    // success.
    if (!RegisterClassW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return make_error("no se pudo crear el bucle de mensajes");
    HWND window = CreateWindowExW(0, window_class_name, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window)
        return make_error("no se pudo crear el bucle de mensajes");
    auto loop = std::unique_ptr<MessageLoop>(new MessageLoop(window));
    // Messages sent during CreateWindowExW arrive before this pointer is set, so window_procedure
    // passes them to DefWindowProcW.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(loop.get()));
    return loop;
}

MessageLoop::MessageLoop(HWND window)
    : m_window(window)
    , m_loop_thread(std::this_thread::get_id())
{ }

MessageLoop::~MessageLoop()
{
    {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_queue.clear();
    }
    // Cleared first, so the messages DestroyWindow sends no longer reach this object.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
}

void MessageLoop::post(std::function<void()> work)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return;
    // Three posts before the loop wakes make one message and a batch of three. If PostMessageW
    // fails, the work stays queued and the next post tries again.
    m_queue.push_back(std::move(work));
    // One wake-up message for a batch: the queue is drained whole when it arrives.
    if (!m_wake_pending && PostMessageW(m_window, wake_message, 0, 0))
        m_wake_pending = true;
}

// PostQuitMessage reaches only the calling thread's queue.
void MessageLoop::quit(int code) { PostQuitMessage(code); }

int MessageLoop::run()
{
    MSG message;
    int code = 0;
    while (true) {
        // GetMessageW gives 0 for WM_QUIT and -1 on error; an error ends the loop with code 0.
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            code = int(message.wParam);
            break;
        }
        if (got < 0)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_queue.clear();
    return code;
}

void MessageLoop::run_posted()
{
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_mutex);
        // Swapped out so work runs unlocked and may itself call post(); with the flag reset under
        // the same lock, such a post sends a fresh wake-up for a later batch.
        batch.swap(m_queue);
        m_wake_pending = false;
    }
    for (auto& work : batch) {
        // One failing piece of work must not take the loop, or the work after it, along.
        try {
            work();
        } catch (std::exception const& error) {
            log(LogLevel::error, std::string("posted work failed: ") + error.what());
        } catch (...) {
            log(LogLevel::error, "posted work failed");
        }
    }
}

LRESULT CALLBACK MessageLoop::window_procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto* loop = reinterpret_cast<MessageLoop*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (loop && message == wake_message) {
        loop->run_posted();
        return 0;
    }
    return DefWindowProcW(window, message, w, l);
}

} // namespace velmora
