#include "shell/main_thread.h"

#include <glib.h>

#include <memory>
#include <thread>

#include "base/log.h"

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

// Static initialisation runs on the thread that later runs the main loop.
const std::thread::id main_thread_id = std::this_thread::get_id();

bool on_main_thread() { return std::this_thread::get_id() == main_thread_id; }

void run_on_main(Task task) {
    if (on_main_thread()) return task();
    // Queued even when the loop is idle: a free context would otherwise run
    // the task on the calling thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_task_once, new Task(std::move(task)), delete_task);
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
