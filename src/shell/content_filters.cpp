/*
 * Keeps named content filter lists in force on the registered web views, and compiles a list only
 * when the store on disk cannot supply it. set() starts a load; on_loaded applies what it finds or
 * starts a compile, whose result on_saved applies. apply() swaps the filter on the views and has
 * replaced lists swept from the store. Each request travels through the callbacks as a
 * heap-allocated Pending, whose generation tells a superseded result from the current one.
 */
#include "shell/content_filters.h"

#include <map>
#include <vector>

#include "base/log.h"
#include "shell/native.h"

namespace vyre::shell {

// Owned by ContentFilters through a shared_ptr, while requests under way hold only weak ones: they
// neither prolong its life nor touch it once it is gone.
struct ContentFilters::State {
    WebKitUserContentFilterStore* store = nullptr;
    std::optional<std::filesystem::path> temporary;
    struct List {
        std::string identifier;
        WebKitUserContentFilter* filter = nullptr;  // none while the first is compiled
        // Counts the calls of set() for this name; only the result of the latest may be applied.
        unsigned generation = 0;
    };
    std::map<std::string, List> lists;  // by name
    // Weak, so that a closed window's manager can go. Each GWeakRef has its own allocation because
    // its address must not change while it is in use, which a growing vector could not promise.
    std::vector<std::unique_ptr<GWeakRef>> managers;

    template <typename Fn>
    void each_manager(Fn fn) {
        // g_weak_ref_get returns a new strong reference, or null for a manager that is gone, so
        // each hit needs its unref.
        for (auto& ref : managers)
            if (auto* m = static_cast<WebKitUserContentManager*>(g_weak_ref_get(ref.get()))) {
                fn(m);
                g_object_unref(m);
            }
    }

    ~State() {
        for (auto& [_, list] : lists)
            if (list.filter) webkit_user_content_filter_unref(list.filter);
        for (auto& ref : managers) g_weak_ref_clear(ref.get());
        g_clear_object(&store);
        if (temporary) {
            // The error_code overload keeps a failed deletion from throwing out of the destructor.
            std::error_code ignored;
            std::filesystem::remove_all(*temporary, ignored);
        }
    }
};

namespace {

// The first `length` hex digits of the SHA-256 sum; `length` may be 64 at most, the size of the
// whole text.
std::string checksum(const std::string& text, size_t length) {
    gchar* sum = g_compute_checksum_for_string(G_CHECKSUM_SHA256, text.c_str(), text.size());
    std::string out(sum, length);
    g_free(sum);
    return out;
}

// The identifiers of one name's lists share a prefix, so that the ones it
// replaced can be found and taken from the disk.
std::string prefix_of(const std::string& name) { return checksum(name, 16) + "-"; }

struct Pending {
    std::weak_ptr<ContentFilters::State> state;
    std::string name, identifier, source;
    unsigned generation;
    ContentFilters::Done done;
};

// Without a callback the store leaves the file where it is.
void on_removed(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    if (!webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error))
        log(std::string("Could not remove a replaced content filter: ") + (error ? error->message : "no reason given"));
    g_clear_error(&error);
}

// Asynchronous, so it takes its strings by value and passes them on in a Sweep that the callback
// frees. An empty `keep` matches no identifier, so every stored list of the name is removed.
void forget_stale(WebKitUserContentFilterStore* store, std::string prefix, std::string keep) {
    struct Sweep {
        std::string prefix, keep;
    };
    webkit_user_content_filter_store_fetch_identifiers(
        store, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<Sweep> sweep(static_cast<Sweep*>(data));
            auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
            gchar** ids = webkit_user_content_filter_store_fetch_identifiers_finish(store, result);
            for (gchar** id = ids; id && *id; ++id) {
                std::string_view text(*id);
                if (text.starts_with(sweep->prefix) && text != sweep->keep)
                    webkit_user_content_filter_store_remove(store, *id, nullptr, on_removed, nullptr);
            }
            g_strfreev(ids);
        },
        new Sweep{std::move(prefix), std::move(keep)});
}

// The filter is ready: it replaces the list's old one on every web view.
void apply(Pending& p, WebKitUserContentFilter* filter) {
    auto state = p.state.lock();
    if (!state) return webkit_user_content_filter_unref(filter);
    auto& list = state->lists[p.name];
    // With two quick calls of set(), the first result arrives with generation 1 while the list is
    // at 2, and is dropped.
    if (list.generation != p.generation) return webkit_user_content_filter_unref(filter);
    // Noted before the list changes, as the managers know the old filter only by its identifier.
    std::string old = list.filter ? list.identifier : std::string();
    state->each_manager([&](WebKitUserContentManager* m) {
        if (!old.empty()) webkit_user_content_manager_remove_filter_by_id(m, old.c_str());
        if (filter) webkit_user_content_manager_add_filter(m, filter);
    });
    if (list.filter) webkit_user_content_filter_unref(list.filter);
    list.filter = filter;
    list.identifier = filter ? p.identifier : std::string();
    forget_stale(state->store, prefix_of(p.name), list.identifier);
}

void on_saved(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    if (p->state.expired()) return;  // and whoever waited with it
    GError* error = nullptr;
    WebKitUserContentFilter* filter =
        webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
    // A list that fails to compile changes nothing on the views: the previous filter stays in
    // force, and the caller gets the reason.
    if (!filter) {
        std::string text = error ? error->message : "the rules did not compile";
        g_clear_error(&error);
        return p->done(text);
    }
    apply(*p, filter);
    p->done(std::nullopt);
}

void on_loaded(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes back the Pending that set() released, so that each early return frees it.
    std::unique_ptr<Pending> p(static_cast<Pending*>(data));
    if (p->state.expired()) return;
    auto* store = WEBKIT_USER_CONTENT_FILTER_STORE(source);
    GError* error = nullptr;
    if (WebKitUserContentFilter* filter = webkit_user_content_filter_store_load_finish(store, result, &error)) {
        apply(*p, filter);
        return p->done(std::nullopt);
    }
    g_clear_error(&error);
    // Not kept yet, or kept by another engine version: compiled now.
    GBytes* bytes = g_bytes_new(p->source.data(), p->source.size());
    // Copied because arguments are evaluated in no fixed order: p.release() might run first, and
    // p->identifier would then go through a null pointer.
    std::string identifier = p->identifier;
    webkit_user_content_filter_store_save(store, identifier.c_str(), bytes, nullptr, on_saved, p.release());
    g_bytes_unref(bytes);
}

}  // namespace

ContentFilters::ContentFilters(std::optional<std::filesystem::path> folder) : state_(std::make_shared<State>()) {
    if (!folder) {
        gchar* made = g_dir_make_tmp("vyre-filters-XXXXXX", nullptr);
        if (made) {
            folder = made;
            // Marks the freshly made folder for deletion in ~State. A folder given by the caller
            // is never deleted, so its compiled lists can be loaded again in a later run.
            state_->temporary = folder;
            g_free(made);
        } else {
            folder = std::filesystem::temp_directory_path() / "vyre-filters";
        }
    }
    state_->store = webkit_user_content_filter_store_new(folder->c_str());
}

ContentFilters::~ContentFilters() = default;

// The identifier is 16 digits for the name, a dash and 32 digits for the rules, so the same rules
// under the same name find their compiled copy again. `done` may run before this returns.
void ContentFilters::set(const std::string& name, const std::string& source, Done done) {
    auto& list = state_->lists[name];
    // Raised even when nothing needs loading, so that an older request still under way cannot win.
    // If A is in force, B is loading and A is set again, B's result is dropped.
    ++list.generation;
    auto p = std::make_unique<Pending>(Pending{state_, name, prefix_of(name) + checksum(source, 32), source,
                                               list.generation, std::move(done)});
    // No rules means no filter: nothing is compiled, the old one leaves the views, and the stored
    // lists of this name are swept.
    if (source.empty()) {
        apply(*p, nullptr);
        return p->done(std::nullopt);
    }
    if (list.filter && list.identifier == p->identifier) return p->done(std::nullopt);
    // Copied for the same reason as in on_loaded.
    std::string identifier = p->identifier;
    webkit_user_content_filter_store_load(state_->store, identifier.c_str(), nullptr, on_loaded, p.release());
}

// Gives the window the filters now in force; a list still loading or compiling reaches it through
// apply(), as its manager is registered by then.
void ContentFilters::add_window(Window& window) {
    WebKitUserContentManager* m = webkit_web_view_get_user_content_manager(native_view(window));
    auto ref = std::make_unique<GWeakRef>();
    g_weak_ref_init(ref.get(), m);
    state_->managers.push_back(std::move(ref));
    for (auto& [_, list] : state_->lists)
        if (list.filter) webkit_user_content_manager_add_filter(m, list.filter);
}

}  // namespace vyre::shell
