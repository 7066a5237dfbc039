/*
 * Opens libcurl at run time, looks up the functions of CurlLibrary by name and hands out one
 * shared table of them. load does the work and reports through a Loaded; curl_library runs it once
 * and keeps the outcome in a static.
 */
#include "util/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace vyre::download {
namespace {

// The library's ABI name, the same since 2006.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
    CurlLibrary library{};
    bool ok = false;
    std::string failure;
};

template <typename Fn>
bool bind(void* handle, Fn& fn, const char* name) {
    fn = reinterpret_cast<Fn>(dlsym(handle, name));
    return fn != nullptr;
}

// Each step needs the one before it, and ok turns true only after the last, so a half-filled table
// is never handed out.
Loaded load() {
    Loaded out;
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.failure = std::string("libcurl cannot be loaded: ") + (why ? why : kSoname);
        return out;
    }
    // Kept out of CurlLibrary, since it is called only here.
    decltype(&curl_global_init) global_init = nullptr;
    CurlLibrary& l = out.library;
    bool found = bind(handle, global_init, "curl_global_init") && bind(handle, l.easy_init, "curl_easy_init") &&
                 bind(handle, l.easy_cleanup, "curl_easy_cleanup") && bind(handle, l.easy_reset, "curl_easy_reset") &&
                 bind(handle, l.easy_setopt, "curl_easy_setopt") && bind(handle, l.easy_perform, "curl_easy_perform") &&
                 bind(handle, l.easy_getinfo, "curl_easy_getinfo") &&
                 bind(handle, l.easy_strerror, "curl_easy_strerror") &&
                 bind(handle, l.slist_append, "curl_slist_append") &&
                 bind(handle, l.slist_free_all, "curl_slist_free_all");
    if (!found) {
        out.failure = std::string(kSoname) + " is not the libcurl this program was built for";
        return out;
    }
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.failure = "libcurl could not be initialised";
        return out;
    }
    // Never unloaded: its global state lives as long as the process.
    out.ok = true;
    return out;
}

}  // namespace

// Callers on several threads may race here: one runs load, the others wait for it. A failure is
// kept too, so later calls get the same reason without another try. The pointer stays valid for
// the life of the process, and `error` is written only on failure.
const CurlLibrary* curl_library(std::string* error) {
    static std::once_flag once;
    static Loaded loaded;
    std::call_once(once, [] { loaded = load(); });
    if (!loaded.ok && error) *error = loaded.failure;
    return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace vyre::download
