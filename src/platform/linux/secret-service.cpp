/*
 * Stores, finds and deletes secrets by account name through libsecret's blocking calls. Each
 * operation ties a GCancellable to the caller's SecretCancel, opens a service proxy, runs its
 * request with the same two attributes and turns a GError into a SecretFault. The backend keeps no
 * state between calls; the small owner types release GLib objects on the early returns. A caller
 * needs a thread that may block, because unlocking can wait for the user's answer to a prompt.
 */
#include "secret-service.hpp"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <utility>
#include <vector>

namespace platform {
namespace {

// Static storage keeps the returned pointer valid for the whole run. The attribute table ends at
// the entry with the null name.
const SecretSchema* schema() {
  static const SecretSchema s = {kSecretSchemaName,
                                 SECRET_SCHEMA_NONE,
                                 {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                  {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                                 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &s;
}

template <class T>
struct Unref {
  void operator()(T* p) const {
    if (p) g_object_unref(p);
  }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;

// Owns one GError. GLib wants the pointer to be null when a call starts, so a box may serve a
// second call only if the first one succeeded, as with the open and the search below.
struct ErrorBox {
  GError* error = nullptr;
  ~ErrorBox() { g_clear_error(&error); }
  GError** out() { return &error; }
};

// A GCancellable that the deadline cancels.
class Cancellable {
 public:
  explicit Cancellable(SecretCancel& cancel) : handle_(g_cancellable_new(), g_object_unref) {
    // The callback holds its own reference, so a cancel that arrives after this object is gone
    // still acts on a live GCancellable.
    std::shared_ptr<GCancellable> keep = handle_;
    cancel.on_cancel([keep] { g_cancellable_cancel(keep.get()); });
  }
  GCancellable* get() const { return handle_.get(); }
  bool cancelled() const { return g_cancellable_is_cancelled(handle_.get()); }

 private:
  std::shared_ptr<GCancellable> handle_;
};

// Compares the D-Bus error name sent by the other side. The returned name is a copy and has to be
// freed.
bool remote_error_is(const GError* error, const char* name) {
  if (!g_dbus_error_is_remote_error(error)) return false;
  gchar* remote = g_dbus_error_get_remote_error(error);
  bool same = remote && g_strcmp0(remote, name) == 0;
  g_free(remote);
  return same;
}

// Maps an error to a fault, and the order of the tests matters. Our own cancellation is tested
// first, because it also shows up as G_IO_ERROR_CANCELLED, which further down is read as a
// dismissed prompt. The named Secret Service errors come before the general bus test, which would
// match them too and turn a locked keyring into a missing one.
SecretOutcome failure(const GError* error, const Cancellable& cancellable, const char* what) {
  std::string detail = std::string(what) + ": " + (error ? error->message : "no answer");
  if (cancellable.cancelled()) return {SecretFault::timed_out, detail, std::nullopt};
  if (!error) return {SecretFault::refused, detail, std::nullopt};
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_IS_LOCKED) ||
      remote_error_is(error, "org.freedesktop.Secret.Error.IsLocked"))
    return {SecretFault::locked, detail, std::nullopt};
  // A dismissed unlock prompt ends the call as cancelled, though we cancelled nothing.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return {SecretFault::locked, detail, std::nullopt};
  if (g_error_matches(error, SECRET_ERROR, SECRET_ERROR_NO_SUCH_OBJECT) ||
      remote_error_is(error, "org.freedesktop.Secret.Error.NoSuchObject"))
    return {SecretFault::no_keyring, detail, std::nullopt};
  // Remaining bus errors, such as a service name that nobody owns, count as having no keyring.
  if (error->domain == G_DBUS_ERROR || g_dbus_error_is_remote_error(error))
    return {SecretFault::no_keyring, detail, std::nullopt};
  return {SecretFault::refused, detail, std::nullopt};
}

// Store, lookup and clear share these attributes; an item is found again only if they match. The
// caller releases the table.
GHashTable* attributes_for(const std::string& account) {
  return secret_attributes_build(schema(), "service", kKeychainService, "account", account.c_str(), nullptr);
}

// Frees the list and drops the reference held on its items; an empty list is a null pointer, which
// GLib accepts.
struct ItemList {
  GList* items = nullptr;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

class SecretServiceBackend : public SecretBackend {
 public:
  SecretOutcome lookup(const std::string& account, SecretCancel& cancel) override {
    Cancellable c(cancel);
    ErrorBox err;
    Ref<SecretService> service(open(c, err.out()));
    if (!service) return no_service(err.error, c);
    GHashTable* attrs = attributes_for(account);
    ItemList found;
    // Several items may match, hence SECRET_SEARCH_ALL. SECRET_SEARCH_UNLOCK may prompt the user,
    // and SECRET_SEARCH_LOAD_SECRETS fetches the values now, so the loop below makes no further
    // calls to the service.
    found.items = secret_service_search_sync(
        service.get(), schema(), attrs,
        SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), c.get(), err.out());
    g_hash_table_unref(attrs);
    if (err.error) return failure(err.error, c, "searching the keyring");
    if (!found.items) return {};  // nothing stored
    // The first item that is unlocked and has a loaded value wins: with a locked match followed by
    // an open one, the second one's value is returned.
    for (GList* l = found.items; l; l = l->next) {
      auto* item = SECRET_ITEM(l->data);
      if (secret_item_get_locked(item)) continue;
      SecretValue* value = secret_item_get_secret(item);
      if (!value) continue;
      gsize length = 0;
      const gchar* bytes = secret_value_get(value, &length);
      // Copies by length, so a value with zero bytes inside survives whole. The copy must be made
      // before the unref, which may free the bytes.
      std::string out(bytes ? bytes : "", bytes ? length : 0);
      secret_value_unref(value);
      return {std::nullopt, {}, std::move(out)};
    }
    // A cancellation can leave matches without a value and without an error, so it is checked
    // before the result is called locked.
    if (c.cancelled()) return {SecretFault::timed_out, "reading the keyring: cancelled", std::nullopt};
    // Every match stays locked: the keyring was not unlocked (a dismissed or failed prompt).
    return {SecretFault::locked, "reading the keyring: the item is locked", std::nullopt};
  }

  SecretOutcome store(const std::string& account, const std::string& value, SecretCancel& cancel) override {
    Cancellable c(cancel);
    ErrorBox err;
    Ref<SecretService> service(open(c, err.out()));
    if (!service) return no_service(err.error, c);
    GHashTable* attrs = attributes_for(account);
    // The explicit length lets the value hold zero bytes; libsecret makes its own copy.
    SecretValue* secret = secret_value_new(value.data(), gssize(value.size()), "text/plain");
    std::string label = "Quorbel key: " + account;
    // The service replaces an item with the same attributes in that collection.
    gboolean ok = secret_service_store_sync(service.get(), schema(), attrs, SECRET_COLLECTION_DEFAULT, label.c_str(),
                                            secret, c.get(), err.out());
    secret_value_unref(secret);
    g_hash_table_unref(attrs);
    if (!ok) return failure(err.error, c, "storing in the keyring");
    return {};
  }

  SecretOutcome clear(const std::string& account, SecretCancel& cancel) override {
    Cancellable c(cancel);
    ErrorBox err;
    Ref<SecretService> service(open(c, err.out()));
    if (!service) return no_service(err.error, c);
    GHashTable* attrs = attributes_for(account);
    ItemList found;
    found.items = secret_service_search_sync(service.get(), schema(), attrs,
                                             SecretSearchFlags(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK), c.get(),
                                             err.out());
    g_hash_table_unref(attrs);
    if (err.error) return failure(err.error, c, "searching the keyring");
    // Locked matches are skipped and remembered, so the unlocked ones are still deleted. With one
    // of each, the open item goes and the outcome is locked. No match at all counts as success.
    bool locked_left = false;
    for (GList* l = found.items; l; l = l->next) {
      auto* item = SECRET_ITEM(l->data);
      if (secret_item_get_locked(item)) {
        locked_left = true;
        continue;
      }
      ErrorBox del;
      // The first failed delete ends the loop; items deleted before it stay deleted.
      if (!secret_item_delete_sync(item, c.get(), del.out())) return failure(del.error, c, "deleting from the keyring");
    }
    if (locked_left) return {SecretFault::locked, "deleting from the keyring: a locked item is left", std::nullopt};
    return {};
  }

 private:
  // A fresh proxy for every call: the keyring daemon may have started, stopped or restarted
  // since the last one.
  SecretService* open(const Cancellable& c, GError** error) {
    // The flag sets up the session for transferring secrets as part of opening, so a failure there
    // is reported here and not by the later request.
    return secret_service_open_sync(SECRET_TYPE_SERVICE, nullptr, SECRET_SERVICE_OPEN_SESSION, c.get(), error);
  }

  // Whatever kept the service from opening is reported as no keyring, even where failure() chose
  // locked or refused. A timeout keeps its own fault.
  SecretOutcome no_service(const GError* error, const Cancellable& c) {
    SecretOutcome out = failure(error, c, "opening the keyring");
    if (out.fault != SecretFault::timed_out) out.fault = SecretFault::no_keyring;
    return out;
  }
};

}  // namespace

std::shared_ptr<SecretBackend> make_secret_service() { return std::make_shared<SecretServiceBackend>(); }

}  // namespace platform
