#pragma once

// The configuration is built once per process on a thread of its own with an explicit 8 MiB stack,
// off the main thread's stack.

#include "platform/result.h"
#include "startup/app_context.h"

#include <cstddef>

namespace velmora {

inline constexpr std::size_t context_thread_stack_bytes = 8 * 1024 * 1024;

using ContextBuilder = Result<AppContext> (*)(AssetTable);

// The outer failure: the thread could not be started ("unable to create thread with 8MiB stack: "
// and the system's error). The inner result is the builder's; anything it throws is a failure too.
Result<Result<AppContext>> build_context_on_thread(
    AssetTable assets, ContextBuilder build, std::size_t stack_bytes = context_thread_stack_bytes);

} // namespace velmora
