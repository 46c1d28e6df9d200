#include "startup/context_thread.h"

#include "platform/system_error.h"

#include <exception>
#include <memory>
#include <optional>
#include <pthread.h>

namespace velmora {

namespace {

// Shared between the starter and the thread; the starter reads the slot only after the join.
struct ContextJob {
    AssetTable assets;
    ContextBuilder build;
    std::optional<Result<AppContext>> slot;
};

void* run_context_job(void* data)
{
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->slot.emplace(job->build(job->assets));
    } catch (std::exception const& error) {
        job->slot.emplace(make_error(error.what()));
    } catch (...) {
        job->slot.emplace(make_error("unknown failure"));
    }
    return nullptr;
}

} // namespace

Result<Result<AppContext>> build_context_on_thread(AssetTable assets, ContextBuilder build, std::size_t stack_bytes)
{
    auto job = std::make_unique<ContextJob>(ContextJob { assets, build, std::nullopt });
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    int error = pthread_attr_setstacksize(&attributes, stack_bytes);
    pthread_t thread {};
    if (error == 0)
        error = pthread_create(&thread, &attributes, run_context_job, job.get());
    pthread_attr_destroy(&attributes);
    if (error != 0) {
        return make_error("unable to create thread with 8MiB stack: " + errno_text(error));
    }
    pthread_setname_np(thread, "app-context");
    pthread_join(thread, nullptr);
    if (!job->slot)
        return Result<AppContext>(make_error("the context thread gave no result"));
    return std::move(*job->slot);
}

} // namespace velmora
