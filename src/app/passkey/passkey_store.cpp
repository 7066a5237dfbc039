#include "app/passkey/passkey_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

#include "base/log.h"
#include "shell/files.h"
#include "shell/json_reader.h"

namespace vyre::passkey {
namespace fs = std::filesystem;

namespace {

// Unsigned integer tokens only: a negative or fractional time is no time.
Result<void> decode_seconds(json::Value v, Passkey& out) {
    if (!v.json().is_number_unsigned()) return v.invalid_type("u64");
    out.created = v.json().get<std::uint64_t>();
    return {};
}

constexpr json::Field<Passkey> passkey_fields[] = {
    json::required<&Passkey::id>("id"),
    json::required<&Passkey::rp_id>("rp_id"),
    json::required<&Passkey::user_handle>("user_handle"),
    json::required<&Passkey::user_name>("user_name"),
    json::required<&Passkey::display_name>("display_name"),
    json::required<&Passkey::key>("key"),
    json::Field<Passkey>{"created", true, decode_seconds},
};

}  // namespace
}  // namespace vyre::passkey

namespace vyre::json {
Result<void> decode(Value v, passkey::Passkey& out) {
    return decode_record(v, "Passkey", passkey::passkey_fields, out);
}
}  // namespace vyre::json

namespace vyre::passkey {
namespace {

constexpr json::Field<Store> store_fields[] = {
    json::defaulted<&Store::passkeys>("passkeys"),
};

// Held while a save reads, changes and replaces the store, so that two
// copies of the program saving at once cannot lose each other's passkey.
class StoreLock {
public:
    explicit StoreLock(const fs::path& store) {
        fs::path path = store;
        path += ".lock";
        fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0) {
            error_ = std::strerror(errno);
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            error_ = std::strerror(errno);
            break;
        }
    }
    ~StoreLock() {
        if (fd_ >= 0) ::close(fd_);  // also lets go of the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    const std::optional<std::string>& error() const { return error_; }

private:
    int fd_ = -1;
    std::optional<std::string> error_;
};

}  // namespace

Result<Store> parse_store(std::string_view text) {
    auto document = json::parse(text);
    if (!document) return fail(document.error());
    Store store;
    if (auto r = json::decode_record(document->root(), "Store", store_fields, store); !r) return fail(r.error());
    return store;
}

std::string store_text(const Store& store) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const Passkey& p : store.passkeys) {
        nlohmann::ordered_json entry;
        entry["id"] = p.id;
        entry["rp_id"] = p.rp_id;
        entry["user_handle"] = p.user_handle;
        entry["user_name"] = p.user_name;
        entry["display_name"] = p.display_name;
        entry["key"] = p.key;
        entry["created"] = p.created;
        list.push_back(std::move(entry));
    }
    nlohmann::ordered_json root;
    root["passkeys"] = std::move(list);
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<Store> read_store(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return Store{};
        log(std::string("The passkey store could not be read: ") + std::strerror(errno));
        return std::nullopt;
    }
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            log(std::string("The passkey store could not be read: ") + std::strerror(error));
            return std::nullopt;
        }
        break;
    }
    ::close(fd);
    auto store = parse_store(text);
    if (!store) {
        log("The passkey store could not be parsed");
        return std::nullopt;
    }
    return std::move(*store);
}

Result<void> save_passkey(const fs::path& path, const Passkey& passkey) {
    if (path.has_parent_path())
        if (auto made = shell::ensure_private_dir(path.parent_path()); !made) return made;
    StoreLock lock(path);
    if (lock.error()) return fail("cannot lock the passkey store: " + *lock.error());
    auto store = read_store(path);
    if (!store) return fail("the passkey store cannot be read");
    std::erase_if(store->passkeys, [&](const Passkey& p) {
        return p.rp_id == passkey.rp_id && p.user_handle == passkey.user_handle;
    });
    store->passkeys.push_back(passkey);
    return shell::write_file_atomic(path, store_text(*store), 0600);
}

std::vector<Passkey> passkeys_of(const Store& store, std::string_view rp_id) {
    std::vector<Passkey> out;
    for (const Passkey& p : store.passkeys)
        if (p.rp_id == rp_id) out.push_back(p);
    return out;
}

std::vector<Passkey> allowed_passkeys(const Store& store, std::string_view rp_id, const std::vector<std::string>& ids) {
    if (ids.empty()) return passkeys_of(store, rp_id);
    return excluded_passkeys(store, rp_id, ids);
}

std::vector<Passkey> excluded_passkeys(const Store& store, std::string_view rp_id,
                                       const std::vector<std::string>& ids) {
    std::vector<Passkey> out;
    for (const Passkey& p : store.passkeys)
        if (p.rp_id == rp_id && std::find(ids.begin(), ids.end(), p.id) != ids.end()) out.push_back(p);
    return out;
}

}  // namespace vyre::passkey
