/*
 * Keeps one random 32-byte key per application in the desktop's keyring, through libsecret's
 * blocking calls. An item is recognised by the schema and its "application" attribute.
 * `open_keyring` unlocks what is needed beforehand; `wrap_key` then looks the key up, stores a new
 * one if there is none, and reads it back. Library errors go through `failure`, which turns them
 * into a text and frees them.
 */
#include "shell/secrets.h"

#include <libsecret/secret.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <mutex>
#include <optional>
#include <string>

namespace vyre::shell {
namespace {

constexpr std::size_t kKeySize = 32;

// Static, because libsecret gets a pointer to it. The null name ends the attribute list. With
// SECRET_SCHEMA_NONE the schema's name takes part in the match, so changing the name or the
// attribute would hide the keys already stored, and `wrap_key` would make new ones.
const SecretSchema* schema() {
    static const SecretSchema s = {
        "org.vyre.PasskeyWrapKey",
        SECRET_SCHEMA_NONE,
        {{"application", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &s;
}

// What went wrong, in words that hold no secret. GLib's message may quote
// bus details, so only the kind is kept.
Error failure(GError* error, const char* doing) {
    std::string kind;
    // A null error counts as locked: `open_keyring` passes null when fewer objects were unlocked
    // than it asked for.
    if (!error || g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
        kind = "the keyring is locked";
    } else if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        // Tested before the whole G_IO_ERROR domain below, which includes this code; the other way
        // round, a refused prompt would read as a missing service.
        kind = "the keyring prompt was refused";
    } else if (error->domain == G_IO_ERROR || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)) {
        kind = "no Secret Service on the session bus";
    } else if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) ||
               g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_OBJECT) ||
               g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT)) {
        // What gnome-keyring answers when it found no prompter to ask for the
        // password of the keyring it was to make.
        kind = "the keyring has no default collection";
    } else {
        kind = std::string("Secret Service error ") + g_quark_to_string(error->domain) + " " +
               std::to_string(error->code);
    }
    // The error is used up here, so callers must not read or free it afterwards.
    if (error) g_error_free(error);
    return fail(std::string("Passkey wrap key ") + doing + ": " + kind);
}

// Absence is an ordinary result, kept apart from errors, because it alone lets `wrap_key` store a
// new key.
struct Found {
    bool present = false;
    std::vector<std::uint8_t> key;
};

// The stored key: absent when there is no item, an error when there is one
// that cannot be read or does not hold a key.
Result<Found> find(std::string_view app_id) {
    const std::string app(app_id);
    GError* error = nullptr;
    // Without SECRET_SEARCH_ALL at most one item comes back. SECRET_SEARCH_UNLOCK means that this
    // call can itself raise the keyring's prompt.
    GList* items = secret_password_search_sync(
        schema(), static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr,
        &error, "application", app.c_str(), nullptr);
    if (error) return failure(error, "lookup failed");
    if (!items) return Found{};
    SecretValue* value =
        secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(items->data), nullptr, &error);
    // Freed before `value` is checked, so the failing path releases the items too.
    g_list_free_full(items, g_object_unref);
    if (!value) return failure(error, "lookup failed");
    gsize size = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(secret_value_get(value, &size));
    Found found{true, {}};
    // An empty key marks a wrong size: an item of 16 bytes copies nothing and ends in the error
    // below, one of 32 is copied whole.
    if (size == kKeySize) found.key.assign(bytes, bytes + size);
    secret_value_unref(value);
    if (found.key.empty()) return fail("Passkey wrap key in the keyring is not a key of 32 bytes; left as it is");
    return found;
}

// Storing replaces an item with the same attributes, so this may run only after `find` has
// reported none.
Result<void> store_new(std::string_view app_id) {
    std::uint8_t fresh[kKeySize];
    if (RAND_bytes(fresh, kKeySize) != 1) return fail("Passkey wrap key could not be made: no random bytes");
    SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(fresh), kKeySize, "application/octet-stream");
    // The secret value holds its own copy, so the stack buffer can be wiped at once, before the
    // store can succeed or fail.
    OPENSSL_cleanse(fresh, kKeySize);
    const std::string app(app_id);
    const std::string label = "Passkey wrap key of " + app;
    GError* error = nullptr;
    const gboolean stored = secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                              value, nullptr, &error, "application", app.c_str(),
                                                              nullptr);
    secret_value_unref(value);
    if (!stored) return failure(error, "could not be stored");
    return {};
}

}  // namespace

Result<void> secret_service_ready() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return failure(error, "cannot be kept");
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, nullptr, &error);
    g_object_unref(service);
    // Null without an error means that the alias names no collection. This has to be tested first,
    // as `failure` would call a null error a locked keyring.
    if (!collection && !error) return fail("Passkey wrap key cannot be kept: the keyring has no default collection");
    if (!collection) return failure(error, "cannot be kept");
    g_object_unref(collection);
    return {};
}

Result<void> open_keyring(std::string_view app_id) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return failure(error, "cannot be reached");
    const std::string app(app_id);
    GHashTable* attributes = secret_attributes_build(schema(), "application", app.c_str(), nullptr);
    // Only locates the item: with no flags the search neither unlocks it nor loads its secret.
    GList* items = secret_service_search_sync(service, schema(), attributes, SECRET_SEARCH_NONE, nullptr, &error);
    g_hash_table_unref(attributes);
    if (error) {
        g_object_unref(service);
        return failure(error, "lookup failed");
    }
    // Borrows its pointers from `items` and `collection`, so only the list's own nodes are freed,
    // and those two must outlive the unlock call.
    GList* locked = nullptr;
    for (GList* it = items; it; it = it->next)
        if (secret_item_get_locked(SECRET_ITEM(it->data))) locked = g_list_prepend(locked, it->data);
    SecretCollection* collection = nullptr;
    // The default collection matters only while there is no item, since that is where `store_new`
    // will put one.
    if (!items) {
        collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE,
                                                      nullptr, &error);
        // No default collection: `wrap_key` says so.
        if (error) g_clear_error(&error);
        if (collection && secret_collection_get_locked(collection)) locked = g_list_prepend(locked, collection);
    }
    const guint wanted = g_list_length(locked);
    // With nothing locked the service is not asked, and 0 of 0 passes the check below. One locked
    // item that stays locked gives 0 of 1, an error even when the call itself reported none.
    const gint unlocked = wanted ? secret_service_unlock_sync(service, locked, nullptr, nullptr, &error) : 0;
    g_list_free(locked);
    if (collection) g_object_unref(collection);
    g_list_free_full(items, g_object_unref);
    g_object_unref(service);
    if (error) return failure(error, "cannot be opened");
    if (unlocked < gint(wanted)) return failure(nullptr, "cannot be opened");
    return {};
}

Result<std::vector<std::uint8_t>> wrap_key(std::string_view app_id) {
    // Two first uses at once would each store a key, the second replacing
    // the first that a passkey may already be sealed under.
    static std::mutex mutex;
    // Held over the lookup, the store and the second lookup, so a thread that waited finds the key
    // the first one stored. It also waits through any keyring prompt.
    std::lock_guard lock(mutex);
    auto found = find(app_id);
    if (!found) return Error{found.error()};
    if (found->present) return std::move(found->key);
    if (auto stored = store_new(app_id); !stored) return Error{stored.error()};
    // Hand out what the keyring holds, not what was meant to be stored.
    found = find(app_id);
    if (!found) return Error{found.error()};
    if (!found->present) return fail("Passkey wrap key was stored but cannot be found");
    return std::move(found->key);
}

}  // namespace vyre::shell
