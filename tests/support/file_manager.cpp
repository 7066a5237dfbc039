/*
 * Owns the file manager's bus name through a BusPeer and records the URI list of each ShowItems
 * call. The handler appends on the peer's thread under the peer's lock, and wait_for_show waits
 * for the list to grow and returns a copy.
 */
#include "support/file_manager.h"

#include <vector>

#include "support/bus_peer.h"

namespace vyre::test {

struct FileManager::State {
    std::vector<std::vector<std::string>> shown;
    std::unique_ptr<BusPeer> peer;
};

FileManager::FileManager() : state_(new State) {
    State* s = state_;
    s->peer = std::make_unique<BusPeer>(
        "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", R"(<node>
          <interface name="org.freedesktop.FileManager1">
            <method name="ShowItems"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
            <method name="ShowFolders"><arg type="as" direction="in"/><arg type="s" direction="in"/></method>
          </interface>
        </node>)",
        [s](BusPeer& self, const std::string& method, GVariant* params) -> GVariant* {
            // ShowFolders gets an empty reply too but is not recorded, so it does not count
            // towards nth.
            if (method != "ShowItems") return nullptr;
            GVariantIter* items = nullptr;
            const gchar* startup = nullptr;
            // The iterator is newly allocated and freed below; the strings are borrowed from
            // params and copied into uris.
            g_variant_get(params, "(as&s)", &items, &startup);
            std::vector<std::string> uris;
            const gchar* uri = nullptr;
            while (g_variant_iter_next(items, "&s", &uri)) uris.emplace_back(uri);
            g_variant_iter_free(items);
            std::lock_guard hold(self.lock());
            s->shown.push_back(std::move(uris));
            self.changed();
            return nullptr;
        });
}

FileManager::~FileManager() {
    // Joins the peer's thread first, since its handler writes to the state deleted next.
    state_->peer.reset();
    delete state_;
}

BusPeer& FileManager::peer() { return *state_->peer; }

std::optional<std::vector<std::string>> FileManager::wait_for_show(std::chrono::milliseconds timeout,
                                                                    size_t nth) const {
    if (!state_->peer->wait([&] { return state_->shown.size() >= nth; }, timeout)) return std::nullopt;
    std::lock_guard hold(state_->peer->lock());
    // nth starts at 1; entries are never removed, so the index stays valid after the wait.
    return state_->shown[nth - 1];
}

}  // namespace vyre::test
