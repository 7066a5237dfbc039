#include "lib/context_thread.h"

#include <pthread.h>

#include <exception>
#include <optional>

#include "lib/embedded.h"

namespace vyre {
namespace {

struct Job {
    const shell::ShellConfig* config;
    std::optional<shell::Context> context;
    std::string failure;
};

void* build(void* data) {
    auto* job = static_cast<Job*>(data);
    try {
        auto capability = shell::parse_capability(embedded::capability());
        if (!capability) {
            job->failure = "the capability is unreadable: " + capability.error();
            return nullptr;
        }
        job->context = shell::Context{*job->config, {std::move(*capability)}};
    } catch (const std::exception& e) {
        job->failure = e.what();
    }
    return nullptr;
}

}  // namespace

Result<shell::Context> build_context_on_thread(const shell::ShellConfig& config) {
    Job job{&config, std::nullopt, {}};
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStackSize);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, build, &job);
    pthread_attr_destroy(&attr);
    if (rc != 0) return fail("unable to create thread with 8MiB stack");
    pthread_join(thread, nullptr);
    if (!job.context) return fail("the generated context failed during creation: " + job.failure);
    return std::move(*job.context);
}

}  // namespace vyre
