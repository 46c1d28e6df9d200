#pragma once

// The small seams through which the clipboard, capture and file commands reach the rest of the
// host, so they need neither the shell's nor the policy's types: the lead's wiring passes App::post,
// App::emit and the policy check as these.

#include <chrono>
#include <functional>
#include <string>

#include "platform/json.h"

namespace velmora {

// Runs a task on the event-loop thread; callable from any thread (App::post).
using LoopPoster = std::function<void(std::function<void()>)>;
// Runs a task away from the event-loop thread.
using TaskRunner = std::function<void(std::function<void()>)>;
// Sends a desktop event to every window; failures are dropped by the sender.
using EventEmitter = std::function<void(std::string const& name, Json const& payload)>;
// The client policy's verdict on one verb.
using PolicyCheck = std::function<bool(std::string const& verb)>;
// Blocks the calling thread; tests record the waits instead.
using Sleeper = std::function<void(std::chrono::milliseconds)>;

Sleeper system_sleeper();

} // namespace velmora
