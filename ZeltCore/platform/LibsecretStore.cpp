/*
 * Reads, writes and deletes secrets in the desktop's Secret Service through libsecret's blocking
 * calls. connection() connects on first use and remembers the outcome; the other methods go
 * through it and give up when it returns null. Items are found by their service and account
 * attributes, and a write deletes the matches before it creates a new item. Small holder types
 * release GLib objects and errors on every return path.
 */
#include "ZeltCore/platform/LibsecretStore.hpp"

#include <libsecret/secret.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zelt {
namespace {

// The entry with the null name ends the attribute list. The description is stored with new items
// but is not part of any search here.
const SecretSchema& schema() {
    // Items are matched by service and account only, so items written by other tools sharing
    // them are found whatever schema name they carry.
    static const SecretSchema value = {
        SecretStore::service,
        SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"description", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return value;
}

// GLib expects the error pointer to be null when a call starts, so calls that may each fail get a
// holder of their own.
struct ErrorHolder {
    GError* error = nullptr;
    ~ErrorHolder() {
        if (error) g_error_free(error);
    }
};

// The table keeps bare pointers and copies nothing, so keys and values must outlive it. Callers
// therefore declare the account name before the table.
struct HashTable {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    ~HashTable() { g_hash_table_unref(table); }
    void insert(const char* key, const char* value) {
        g_hash_table_insert(table, const_cast<char*>(key), const_cast<char*>(value));
    }
};

// Frees the list and drops the reference held on each item; an empty list is null and needs
// nothing.
struct ItemList {
    GList* items = nullptr;
    ~ItemList() { g_list_free_full(items, g_object_unref); }
};

std::string accountText(SecretAccount account) { return std::string(accountName(account)); }

}  // namespace

struct LibsecretStore::Connection {
    SecretService* service = nullptr;
    ~Connection() {
        if (service) g_object_unref(service);
    }
};

LibsecretStore::LibsecretStore(Clock clock, std::chrono::milliseconds connectTimeout)
    : SecretStore(std::move(clock)), connectTimeout_(connectTimeout) {}
LibsecretStore::~LibsecretStore() = default;

namespace {

// Runs `call` with a cancellable that is cancelled once `timeout` has passed.
template <class Call>
auto withTimeout(std::chrono::milliseconds timeout, Call&& call) {
    GCancellable* cancellable = g_cancellable_new();
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    // The blocking call occupies the caller's thread, so a second one keeps the time. finished is
    // set under the lock, so a call that returns early ends the watch at once.
    std::thread watch([&] {
        std::unique_lock guard(lock);
        if (!done.wait_for(guard, timeout, [&] { return finished; })) g_cancellable_cancel(cancellable);
    });
    auto result = call(cancellable);
    {
        std::lock_guard guard(lock);
        finished = true;
    }
    done.notify_all();
    // The watcher uses the cancellable and the locals above by reference, so it must have ended
    // before they go.
    watch.join();
    g_object_unref(cancellable);
    return result;
}

}  // namespace

LibsecretStore::Connection* LibsecretStore::connection() {
    // Held while connecting, so that threads arriving during the first attempt wait for it and
    // share its outcome.
    std::lock_guard guard(connectionLock_);
    if (!connectionTried_) {
        // Set before the attempt, so a failed one is not repeated and later calls get null at
        // once.
        connectionTried_ = true;
        ErrorHolder error;
        // Opening a session makes the service answer, so a bus without a Secret Service fails here.
        SecretService* service = withTimeout(connectTimeout_, [&](GCancellable* cancellable) {
            return secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable, &error.error);
        });
        if (service) {
            // Calls that do not name a time-out wait this long at most, not D-Bus's 25 s.
            g_dbus_proxy_set_default_timeout(G_DBUS_PROXY(service), static_cast<gint>(connectTimeout_.count()));
            connection_ = std::make_unique<Connection>();
            // The connection takes over the reference that secret_service_get_sync returned and
            // drops it at the end.
            connection_->service = service;
        }
    }
    return connection_.get();
}

bool LibsecretStore::available() { return connection() != nullptr; }

SecretReadResult LibsecretStore::readUncached(SecretAccount account) {
    Connection* link = connection();
    if (!link) return SecretReadResult::failed(SECRET_ERROR_PROTOCOL);

    const std::string name = accountText(account);
    HashTable attributes;
    attributes.insert("service", service);
    attributes.insert("account", name.c_str());
    ErrorHolder error;
    // Without SECRET_SEARCH_UNLOCK nothing is unlocked, so no prompt can appear.
    ItemList found{secret_service_search_sync(link->service, &schema(), attributes.table,
                                              static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS),
                                              nullptr, &error.error)};
    if (error.error) {
        if (error.error->domain == SECRET_ERROR && error.error->code == SECRET_ERROR_IS_LOCKED) {
            return SecretReadResult::needsApproval();
        }
        return SecretReadResult::failed(error.error->code);
    }
    if (!found.items) return SecretReadResult::missing();

    // The first unlocked item decides the result, and locked ones are only remembered. A locked
    // item followed by an unlocked one gives the second's secret; locked items alone give
    // needsApproval.
    bool locked = false;
    for (GList* entry = found.items; entry; entry = entry->next) {
        auto* item = static_cast<SecretItem*>(entry->data);
        if (secret_item_get_locked(item)) {
            locked = true;
            continue;
        }
        SecretValue* value = secret_item_get_secret(item);
        if (!value) return SecretReadResult::failed(0);
        gsize length = 0;
        const gchar* bytes = secret_value_get(value, &length);
        // Copied before the unref below, as the bytes belong to value.
        std::string text(bytes ? bytes : "", bytes ? length : 0);
        secret_value_unref(value);
        // No GError exists for text that is not UTF-8, so the code is 0.
        if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return SecretReadResult::failed(0);
        return SecretReadResult::found(std::move(text));
    }
    return locked ? SecretReadResult::needsApproval() : SecretReadResult::missing();
}

bool LibsecretStore::writeUncached(SecretAccount account, std::string_view text) {
    Connection* link = connection();
    if (!link) return false;

    const std::string name = accountText(account);
    HashTable attributes;
    attributes.insert("service", service);
    attributes.insert("account", name.c_str());
    {
        ErrorHolder error;
        ItemList existing{secret_service_search_sync(link->service, &schema(), attributes.table, SECRET_SEARCH_ALL,
                                                     nullptr, &error.error)};
        if (error.error) return false;
        // An item in a locked collection could only be removed after unlocking it: leave it.
        for (GList* entry = existing.items; entry; entry = entry->next) {
            // Every match is checked before any is deleted: with one unlocked and one locked item,
            // the write fails with both still in place.
            if (secret_item_get_locked(static_cast<SecretItem*>(entry->data))) return false;
        }
        for (GList* entry = existing.items; entry; entry = entry->next) {
            ErrorHolder deleteError;
            if (!secret_item_delete_sync(static_cast<SecretItem*>(entry->data), nullptr, &deleteError.error)) return false;
        }
    }
    // Writing empty text therefore means deleting, and succeeds even when there was nothing to
    // delete.
    if (text.empty()) return true;

    ErrorHolder error;
    SecretCollection* collection =
        secret_collection_for_alias_sync(link->service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error.error);
    // Null also comes back without an error when no default collection is set.
    if (!collection) return false;
    const bool locked = secret_collection_get_locked(collection);
    SecretItem* item = nullptr;
    // With a locked collection item stays null, so the write returns false after the collection is
    // released.
    if (!locked) {
        // Added only now, so that the search above matched on service and account alone.
        attributes.insert("description", "application password");
        // The explicit length is needed because a string_view need not end in a null byte.
        SecretValue* value = secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain");
        const std::string label(accountLabel(account));
        item = secret_item_create_sync(collection, &schema(), attributes.table, label.c_str(), value,
                                       SECRET_ITEM_CREATE_NONE, nullptr, &error.error);
        secret_value_unref(value);
    }
    g_object_unref(collection);
    if (!item) return false;
    g_object_unref(item);
    return true;
}

SecretStore& systemSecretStore() {
    // Built on the first call, which C++ makes safe between threads; connecting waits until the
    // store is used.
    static LibsecretStore store;
    return store;
}

}  // namespace zelt
