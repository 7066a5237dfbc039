#include "shell/main_thread.h"

#include <glib.h>

#include <memory>

#include "shell/log.h"

namespace vyre::shell {
namespace {

using Task = std::function<void()>;

gboolean run_task_once(gpointer data) {
    (*static_cast<Task*>(data))();
    return G_SOURCE_REMOVE;
}

void delete_task(gpointer data) { delete static_cast<Task*>(data); }

void run_pooled(gpointer data, gpointer) {
    std::unique_ptr<Task> task(static_cast<Task*>(data));
    (*task)();
}

GThreadPool* worker_pool() {
    static GThreadPool* pool = [] {
        GError* error = nullptr;
        GThreadPool* p = g_thread_pool_new(run_pooled, nullptr, 4, FALSE, &error);
        if (!p) {
            log(std::string("Failed to start the worker pool: ") + error->message);
            g_error_free(error);
        }
        return p;
    }();
    return pool;
}

}  // namespace

void run_on_main(Task task) {
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, run_task_once, new Task(std::move(task)),
                               delete_task);
}

void run_after(std::chrono::milliseconds delay, Task task) {
    g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), run_task_once,
                       new Task(std::move(task)), delete_task);
}

void run_blocking(Task task) {
    GThreadPool* pool = worker_pool();
    auto* owned = new Task(std::move(task));
    GError* error = nullptr;
    if (!pool || !g_thread_pool_push(pool, owned, &error)) {
        if (error) g_error_free(error);
        // No worker to be had: better late on this thread than never.
        std::unique_ptr<Task> run_here(owned);
        (*run_here)();
    }
}

}  // namespace vyre::shell
