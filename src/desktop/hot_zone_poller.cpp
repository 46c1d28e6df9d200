/*
 * Polls the pointer on the calling thread and reports hot-zone changes to the island window. Each
 * round a HotZoneTracker puts its questions to a LoopProbe, which reads the pointer directly but
 * passes questions about windows to the loop through ask_loop, waiting for each answer. A window
 * that does not exist gives an empty optional, or false from island_exists.
 */
#include "desktop/hot_zone_poller.h"

#include "desktop/desktop_events.h"
#include "desktop/window_geometry.h"
#include "platform/pointer.h"

#include <chrono>
#include <future>
#include <thread>

namespace velmora {

namespace {

// Runs `query` on the loop thread and waits for it. Work the loop drops (because it is ending)
// breaks the promise, which reads as a failed query: nothing here touches a window off the loop.
template<typename T, typename Query>
std::optional<T> ask_loop(App const& app, Query query)
{
    // Shared because a promise cannot be copied, and capturing it directly would make the task
    // move-only.
    auto promise = std::make_shared<std::promise<std::optional<T>>>();
    auto answer = promise->get_future();
    app.post([app, promise, query]() { promise->set_value(query(app)); });
    try {
        // Blocks until the query has run; on the loop thread it would wait for a task that cannot
        // start.
        return answer.get();
    } catch (std::future_error const&) {
        return std::nullopt;
    }
}

class LoopProbe final : public HotZoneProbe {
public:
    LoopProbe(App app, PointerState* pointer)
        : m_app(std::move(app))
        , m_pointer(pointer)
    { }

    bool pointer_button_held() override { return m_pointer && m_pointer->left_or_right_held(); }

    std::optional<bool> main_focused() override
    {
        // No main window is an empty answer, kept apart from false, which means it exists without
        // the focus.
        return ask_loop<bool>(m_app, [](App const& app) -> std::optional<bool> {
            Window* main = app.window("main");
            return main ? std::optional<bool>(main->native().is_focused()) : std::nullopt;
        });
    }

    bool island_exists() override
    {
        return ask_loop<bool>(m_app, [](App const& app) {
            return std::optional<bool>(app.window("island") != nullptr);
        }).value_or(false);
    }

    std::optional<PhysicalPosition> cursor() override { return m_pointer ? m_pointer->position() : std::nullopt; }

    std::optional<PhysicalPosition> island_outer_position() override
    {
        // Position and size are separate trips to the loop, so the island may move or close in
        // between; each looks the window up again.
        return ask_loop<PhysicalPosition>(m_app, [](App const& app) -> std::optional<PhysicalPosition> {
            Window* island = app.window("island");
            return island ? std::optional(island->native().outer_position()) : std::nullopt;
        });
    }

    std::optional<PhysicalSize> island_outer_size() override
    {
        return ask_loop<PhysicalSize>(m_app, [](App const& app) -> std::optional<PhysicalSize> {
            Window* island = app.window("island");
            return island ? std::optional(island->native().outer_size()) : std::nullopt;
        });
    }

private:
    App m_app;
    PointerState* m_pointer;
};

} // namespace

void poll_island_hot_zone(App app)
{
    using namespace std::chrono_literals;
    auto pointer = PointerState::create();
    // Without a pointer state the loop still runs, but the probe then reports no button held and
    // no cursor.
    std::unique_ptr<PointerState> state = pointer.ok() ? std::move(pointer).value() : nullptr;
    LoopProbe probe(app, state.get());
    // Kept outside the loop so that it lasts from one round to the next.
    HotZoneTracker tracker;
    while (true) {
        std::this_thread::sleep_for(66ms);
        if (auto change = tracker.step(probe))
            app.emit_to("island", desktop_event::island_hot, *change);
    }
}

} // namespace velmora
