#pragma once

// A clipboard and a keyboard that write what happens to them into one shared timeline, and a
// sleeper that records its waits there too, so a test reads the order of a whole sequence.

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop/desktop_services.h"
#include "platform/clipboard.h"
#include "platform/keyboard.h"

namespace velmora::fakes {

class Timeline {
public:
    void add(std::string entry)
    {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(std::move(entry));
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

class FakeClipboard final : public Clipboard {
public:
    explicit FakeClipboard(Timeline* timeline = nullptr)
        : m_timeline(timeline)
    { }

    ClipboardResult<std::string> read_text() override
    {
        std::lock_guard lock(m_mutex);
        if (!m_failures.empty()) {
            auto error = m_failures.front();
            m_failures.pop_front();
            return error;
        }
        note("read");
        if (!m_text)
            return ClipboardError { ClipboardError::Kind::content_not_available, {} };
        return *m_text;
    }

    ClipboardResult<ClipboardDone> write_text(std::string const& text) override
    {
        std::lock_guard lock(m_mutex);
        if (!m_failures.empty()) {
            auto error = m_failures.front();
            m_failures.pop_front();
            return error;
        }
        note("write " + text);
        m_text = text;
        return ClipboardDone {};
    }

    // What the focused program does on Ctrl+C: puts its selection there, if it has one.
    void copy_selection(std::optional<std::string> const& selection)
    {
        std::lock_guard lock(m_mutex);
        if (selection)
            m_text = *selection;
    }

    void set_text(std::optional<std::string> text)
    {
        std::lock_guard lock(m_mutex);
        m_text = std::move(text);
    }
    std::optional<std::string> text() const
    {
        std::lock_guard lock(m_mutex);
        return m_text;
    }
    // The next attempts fail with these, in order, whether they read or write.
    void fail_next(std::vector<ClipboardError> failures)
    {
        std::lock_guard lock(m_mutex);
        m_failures.assign(failures.begin(), failures.end());
    }

private:
    void note(std::string entry)
    {
        if (m_timeline)
            m_timeline->add("clipboard " + entry);
    }

    mutable std::mutex m_mutex;
    Timeline* m_timeline;
    std::optional<std::string> m_text;
    std::deque<ClipboardError> m_failures;
};

class RecordingKeyboard final : public Keyboard {
public:
    RecordingKeyboard(Timeline& timeline, FakeClipboard& clipboard)
        : m_timeline(timeline)
        , m_clipboard(clipboard)
    { }

    void send(std::span<KeyEvent const> events) override
    {
        std::string entry = "keys";
        for (KeyEvent const& event : events)
            entry += (event.direction == KeyDirection::down ? " +" : " -") + std::to_string(event.virtual_key);
        m_timeline.add(entry);
        // Ctrl+C in the focused program.
        if (events.size() == 4 && events[1] == KeyEvent { 67, KeyDirection::down }) {
            std::lock_guard lock(m_mutex);
            m_clipboard.copy_selection(m_selection);
        }
    }

    void set_selection(std::optional<std::string> selection)
    {
        std::lock_guard lock(m_mutex);
        m_selection = std::move(selection);
    }

private:
    std::mutex m_mutex;
    Timeline& m_timeline;
    FakeClipboard& m_clipboard;
    std::optional<std::string> m_selection;
};

// Records each wait; `real_fraction` of it is really slept, to let concurrent workers overlap.
inline Sleeper recording_sleeper(Timeline& timeline, int real_fraction = 0)
{
    return [&timeline, real_fraction](std::chrono::milliseconds pause) {
        timeline.add("sleep " + std::to_string(pause.count()));
        if (real_fraction > 0)
            std::this_thread::sleep_for(pause / real_fraction);
    };
}

} // namespace velmora::fakes
