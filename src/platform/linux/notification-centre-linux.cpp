/*
 * Keeps scheduled and delivered notifications in a JSON file and shows them through the desktop's
 * D-Bus notification server. Public methods post closures to one thread with its own GLib context,
 * which is why the state has no lock; completions run there too. A request waits in `pending`
 * until arm() finds it due, moves it to `delivered`, saves, and offers it to the delegate or shows
 * it directly. arm() then sets a timer for the next one. Nothing is delivered until set_delegate()
 * or add() first calls arm().
 */
#include "notification-centre-linux.hpp"

#include <gio/gio.h>
#include <pthread.h>

#include <algorithm>
#include <map>
#include <thread>

#include "platform/atomic-file.hpp"
#include "shell/gtk/main-context.hpp"
#include "shell/log.hpp"

namespace platform {

namespace fs = std::filesystem;

namespace {
constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kServerInterface = "org.freedesktop.Notifications";
constexpr const char* kDefaultActionKey = "default";
// Long timers are cut into pieces, so a wall-clock jump (suspend, time change) delays a
// reminder by at most this much.
constexpr std::int64_t kMaxTimerMs = 30'000;
// Delivered notifications are kept until withdrawn; this only bounds a file nobody cleans.
constexpr std::size_t kDeliveredLimit = 1000;
// The probe blocks the centre's thread, so other posted work can wait this long behind it.
constexpr int kProbeTimeoutMs = 3000;
}  // namespace

// Holds the centre's state and its thread. Posted closures carry a bare pointer to it, which stays
// valid while they run because the destructor joins the thread before any member is destroyed.
struct LinuxNotificationCentre::Impl {
  explicit Impl(LinuxCentreOptions o) : options(std::move(o)) {
    clock = options.clock ? options.clock : std::make_shared<SystemClock>();
    // Runs before the thread exists, so it may fill the lists directly. The thread starts last
    // because run() needs the context and the loop.
    load();
    context = g_main_context_new();
    loop = g_main_loop_new(context, FALSE);
    thread = std::thread([this] { run(); });
  }

  ~Impl() {
    // The timer and the bus are torn down on the thread that uses them. The centre must not be
    // destroyed from that thread, for instance in a completion, since a thread can't join itself.
    post([this] {
      stop_timer();
      drop_bus();
      g_main_loop_quit(loop);
    });
    thread.join();
    // Closures still queued are destroyed unrun with the context: their completion handlers
    // go with them, and whoever waits on one stops waiting at once.
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }

  void run() {
    pthread_setname_np(pthread_self(), "notifications");
    // GLib delivers D-Bus signals and asynchronous replies to the thread-default context of the
    // thread that asked for them, so this has to come before any bus use.
    g_main_context_push_thread_default(context);
    g_main_loop_run(loop);
    g_main_context_pop_thread_default(context);
  }

  // Runs `task` on the centre's thread.
  void post(std::function<void()> task) { shell::gtk::invoke_on(context, std::move(task)); }

  // ---- the file ----

  void load() {
    // A file that can't be read, as on the first start, leaves the lists empty and the status
    // NotDetermined.
    auto text = read_whole_file(options.file);
    if (!text) return;
    auto j = shell::Json::parse(text.value(), nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
      shell::log("notification file does not parse; keeping it aside: " + options.file.string());
      std::error_code ec;
      // Moved away so that the next save() doesn't overwrite what was in it.
      fs::rename(options.file, fs::path(options.file.string() + ".damaged"), ec);
      return;
    }
    auto status_it = j.find("authorization");
    if (status_it != j.end() && status_it->is_number_integer()) {
      int s = status_it->get<int>();
      // The range is checked before the cast: a stray 9 in the file leaves NotDetermined instead
      // of making a value outside the enum.
      if (s >= 0 && s <= 4) status = static_cast<AuthorizationStatus>(s);
    }
    // A damaged entry is skipped; the rest stay.
    if (auto p = j.find("pending"); p != j.end() && p->is_array())
      for (const auto& e : *p)
        if (auto r = request_from_json(e)) pending.push_back(std::move(*r));
    // What fell due while the app was not running would have been shown by the system then,
    // so it pops up at the start whatever the delegate (and its toast take-over) would say.
    const std::int64_t loaded = now_ms(*clock);
    // This only marks them; delivery waits for arm(). A request due at 1000 in a file loaded at
    // 5000 is marked, and so is one without a trigger.
    for (const auto& r : pending)
      if (!r.trigger || r.trigger->next_trigger_ms() <= loaded) missed.push_back(r.identifier);
    if (auto d = j.find("delivered"); d != j.end() && d->is_array())
      for (const auto& e : *d)
        if (auto n = delivered_from_json(e)) delivered.push_back(std::move(*n));
  }

  // Rewrites the whole file from memory. `shown` isn't saved, so clicks on popups from an earlier
  // run can't be traced to a notification.
  void save() {
    shell::Json j = shell::Json::object();
    j["version"] = 1;
    j["authorization"] = static_cast<int>(status);
    j["pending"] = shell::Json::array();
    for (const auto& r : pending) j["pending"].push_back(to_json(r));
    j["delivered"] = shell::Json::array();
    for (const auto& d : delivered) j["delivered"].push_back(to_json(d));
    std::error_code ec;
    // The error is ignored here because the write below then fails and is logged.
    fs::create_directories(options.file.parent_path(), ec);
    if (auto written = write_file_atomic(options.file, j.dump(1) + "\n", 0600); !written)
      shell::log("cannot save notifications: " + written.error());
  }

  // ---- delivery ----

  void stop_timer() {
    if (!timer) return;
    // Destroying detaches the source from the context; the unref gives up the reference arm()
    // kept.
    g_source_destroy(timer);
    g_source_unref(timer);
    timer = nullptr;
  }

  // Delivers what is due, then sets one timer for the earliest trigger left. It is called again
  // after changes to `pending`, and replaces the old timer each time.
  void arm() {
    delivering = true;
    stop_timer();
    deliver_due();
    std::optional<std::int64_t> next;
    for (const auto& r : pending)
      if (r.trigger) next = next ? std::min(*next, r.trigger->next_trigger_ms()) : r.trigger->next_trigger_ms();
    if (!next) return;
    // A reminder 95 seconds away wakes the thread after 30, 60 and 90 seconds, each time finding
    // nothing due, and then after 5 more. The lower bound of 0 covers a trigger that fell due
    // since deliver_due() read the clock.
    std::int64_t delay = std::clamp<std::int64_t>(*next - now_ms(*clock), 0, kMaxTimerMs);
    timer = g_timeout_source_new(static_cast<guint>(delay));
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<Impl*>(data);
          // Dropped and cleared first, so that stop_timer() inside arm() doesn't release the same
          // source again. The context keeps its own reference during the callback.
          g_source_unref(self->timer);
          self->timer = nullptr;
          self->arm();
          return G_SOURCE_REMOVE;
        },
        this, nullptr);
    g_source_attach(timer, context);
  }

  void deliver_due() {
    const std::int64_t now = now_ms(*clock);
    std::vector<NotificationRequest> due;
    std::erase_if(pending, [&](NotificationRequest& r) {
      // A request without a trigger is due at once.
      if (r.trigger && r.trigger->next_trigger_ms() > now) return false;
      due.push_back(std::move(r));
      return true;
    });
    if (due.empty()) return;
    std::vector<DeliveredNotification> fresh;
    for (auto& r : due) fresh.push_back(record_delivered(std::move(r), now));
    // Saved before anything is shown, so an exit in between can't bring the same notifications up
    // again at the next start.
    save();
    for (auto& d : fresh) {
      // Erasing the mark makes it count once: a later request with the same identifier goes
      // through the delegate as usual.
      bool was_missed = std::erase(missed, d.request.identifier) > 0;
      present(std::move(d), was_missed);
    }
  }

  // A repeated identifier replaces its earlier entry and moves to the end. The front is therefore
  // the oldest, and that is what goes once there are 1001.
  DeliveredNotification record_delivered(NotificationRequest request, std::int64_t now) {
    std::erase_if(delivered, [&](const DeliveredNotification& d) { return d.request.identifier == request.identifier; });
    delivered.push_back(DeliveredNotification{std::move(request), now});
    if (delivered.size() > kDeliveredLimit) delivered.erase(delivered.begin());
    return delivered.back();
  }

  void present(DeliveredNotification notification, bool missed_while_closed = false) {
    // Holds its own copy of the notification and posts back to the centre's thread, so a delegate
    // may answer later or from another thread, as long as the centre still exists.
    auto show = [this, notification](unsigned options) {
      post([this, notification, options] {
        // Without a banner or alert flag nothing pops up, even if sound was asked for; the
        // notification still stays in `delivered`.
        if (options & (presentation::kBanner | presentation::kAlert)) popup(notification, options);
      });
    };
    if (delegate && !missed_while_closed) {
      delegate->will_present(notification, show);
    } else {
      show(presentation::kBanner | presentation::kList | presentation::kSound);
    }
  }

  // ---- the notification server ----

  void drop_bus() {
    if (!bus) return;
    if (action_sub) g_dbus_connection_signal_unsubscribe(bus, action_sub);
    if (closed_sub) g_dbus_connection_signal_unsubscribe(bus, closed_sub);
    action_sub = closed_sub = 0;
    // This connection is the centre's own, not GLib's shared one, so closing it affects no other
    // user of the bus.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    bus = nullptr;
  }

  bool ensure_bus() {
    if (bus && !g_dbus_connection_is_closed(bus)) return true;
    if (bus) drop_bus();
    gint64 now = g_get_monotonic_time();
    // Limits connection attempts to one in 10 seconds, so a burst of popups without a bus doesn't
    // block on each. It also holds after a lost connection: one opened 4 seconds ago isn't
    // reopened for another 6, and popups until then are skipped.
    if (last_connect_us && now - last_connect_us < 10 * G_USEC_PER_SEC) return false;
    last_connect_us = now;
    GError* error = nullptr;
    std::string address = options.bus_address;
    if (address.empty()) {
      gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      if (!found) {
        shell::log(std::string("no session bus for notifications: ") + (error ? error->message : "unknown"));
        g_clear_error(&error);
        return false;
      }
      address = found;
      g_free(found);
    }
    // The message-bus flag makes GLib do the opening handshake with the bus, without which calls
    // and signals wouldn't be routed.
    bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    if (!bus) {
      shell::log(std::string("cannot reach the session bus for notifications: ") + (error ? error->message : "unknown"));
      g_clear_error(&error);
      return false;
    }
    // Keeps the loss of the session bus from ending the process.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    action_sub = g_dbus_connection_signal_subscribe(bus, nullptr, kServerInterface, "ActionInvoked", kServerPath,
                                                    nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::on_action, this, nullptr);
    closed_sub = g_dbus_connection_signal_subscribe(bus, nullptr, kServerInterface, "NotificationClosed", kServerPath,
                                                    nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Impl::on_closed, this, nullptr);
    return true;
  }

  // Blocks until the server answers or the probe times out. The call may also make the bus start
  // an installed server that isn't running yet.
  bool server_present() {
    if (!ensure_bus()) return false;
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(bus, kServerName, kServerPath, kServerInterface,
                                                  "GetServerInformation", nullptr, G_VARIANT_TYPE("(ssss)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kProbeTimeoutMs, nullptr, &error);
    if (!reply) {
      g_clear_error(&error);
      return false;
    }
    g_variant_unref(reply);
    return true;
  }

  void popup(const DeliveredNotification& n, unsigned presented) {
    if (!ensure_bus()) return;
    const auto& r = n.request;
    // The protocol wants a flat list of key and label in turn, such as "default", "Open", "later",
    // "Remind me". A click on the popup itself reports the default key.
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&actions, "s", kDefaultActionKey);
    g_variant_builder_add(&actions, "s", "Open");
    for (const auto& c : categories) {
      // The second test keeps a request without a category from matching a category whose
      // identifier is empty.
      if (c.identifier != r.content.category || r.content.category.empty()) continue;
      for (const auto& a : c.actions) {
        g_variant_builder_add(&actions, "s", a.identifier.c_str());
        g_variant_builder_add(&actions, "s", a.title.c_str());
      }
    }
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(options.desktop_entry.c_str()));
    g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(1));
    if ((presented & presentation::kSound) && r.content.default_sound)
      g_variant_builder_add(&hints, "{sv}", "sound-name", g_variant_new_string("message-new-instant"));
    // 0 asks for a new popup. If this identifier is still on screen, passing its id makes the
    // server update that popup in place.
    guint32 replaces = 0;
    for (const auto& [id, identifier] : shown)
      if (identifier == r.identifier) replaces = id;
    // g_variant_new consumes both builders and the call takes the floating result, so nothing here
    // needs freeing. The final -1 leaves the display time to the server.
    GVariant* args = g_variant_new("(susssasa{sv}i)", options.app_name.c_str(), replaces, "", r.content.title.c_str(),
                                   r.content.body.c_str(), &actions, &hints, -1);
    // The reply callback takes this over and frees it, whether the call succeeds or fails.
    auto* call = new std::pair<Impl*, std::string>(this, r.identifier);
    g_dbus_connection_call(
        bus, kServerName, kServerPath, kServerInterface, "Notify", args, G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::pair<Impl*, std::string>> call(static_cast<std::pair<Impl*, std::string>*>(data));
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (!reply) {
            shell::log(std::string("notification not shown: ") + (error ? error->message : "unknown"));
            g_clear_error(&error);
            return;
          }
          guint32 id = 0;
          g_variant_get(reply, "(u)", &id);
          g_variant_unref(reply);
          auto* self = call->first;
          // Old ids for the identifier go first, leaving one per notification: if popup 7 was
          // answered with 9, only 9 remains.
          std::erase_if(self->shown, [&](const auto& entry) { return entry.second == call->second; });
          if (id) self->shown[id] = call->second;
        },
        call);
  }

  void close_popups(const std::vector<std::string>& identifiers) {
    for (auto it = shown.begin(); it != shown.end();) {
      if (std::find(identifiers.begin(), identifiers.end(), it->second) == identifiers.end()) {
        ++it;
        continue;
      }
      // No reply is awaited and the entry goes even without a bus; a NotificationClosed that
      // follows finds nothing to erase.
      if (bus)
        g_dbus_connection_call(bus, kServerName, kServerPath, kServerInterface, "CloseNotification",
                               g_variant_new("(u)", it->first), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                               nullptr, nullptr);
      it = shown.erase(it);
    }
  }

  static void on_action(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                        gpointer data) {
    auto* self = static_cast<Impl*>(data);
    // Checked first because g_variant_get requires the value to match its format string.
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) return;
    guint32 id = 0;
    const gchar* key = nullptr;
    // "&s" borrows the string from params, so the key isn't freed and must be copied to outlive
    // it.
    g_variant_get(params, "(u&s)", &id, &key);
    auto it = self->shown.find(id);
    // An id that isn't in `shown` is no popup the centre has open, so the signal is ignored.
    if (it == self->shown.end()) return;
    std::string identifier = it->second;
    std::optional<DeliveredNotification> found;
    for (const auto& d : self->delivered)
      if (d.request.identifier == identifier) found = d;
    // The notification may have left `delivered` while its popup was up, and then there is nothing
    // to hand to the delegate.
    if (!found || !self->delegate) return;
    // Only the default key is translated; other keys are the action identifiers popup() sent.
    std::string action = std::string(key) == kDefaultActionKey ? std::string(kDefaultActionIdentifier) : std::string(key);
    self->delegate->did_receive_response(NotificationResponse{*found, action}, [] {});
  }

  static void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                        gpointer data) {
    auto* self = static_cast<Impl*>(data);
    if (!g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) return;
    guint32 id = 0, reason = 0;
    g_variant_get(params, "(uu)", &id, &reason);
    // The popup is gone; the notification stays among the delivered ones until withdrawn.
    self->shown.erase(id);
  }

  LinuxCentreOptions options;
  std::shared_ptr<Clock> clock;
  GMainContext* context = nullptr;
  GMainLoop* loop = nullptr;
  std::thread thread;

  // Owned by the centre's thread after construction.
  std::vector<NotificationRequest> pending;
  std::vector<DeliveredNotification> delivered;
  std::vector<std::string> missed;  // pending ids already due when the file was loaded
  std::vector<NotificationCategory> categories;
  std::shared_ptr<NotificationDelegate> delegate;
  AuthorizationStatus status = AuthorizationStatus::NotDetermined;
  std::map<guint32, std::string> shown;  // server id -> identifier, for popups on screen
  GDBusConnection* bus = nullptr;
  guint action_sub = 0, closed_sub = 0;
  // Monotonic time of the last connection attempt; 0 means none yet, which lets the first one
  // through.
  gint64 last_connect_us = 0;
  GSource* timer = nullptr;
  // Set by the first arm(). It lets remove_pending() re-arm without starting delivery before there
  // is a delegate.
  bool delivering = false;
};

LinuxNotificationCentre::LinuxNotificationCentre(LinuxCentreOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

// Defined here, where Impl is complete, as unique_ptr needs to delete it. It blocks until the
// centre's thread has ended.
LinuxNotificationCentre::~LinuxNotificationCentre() = default;

void LinuxNotificationCentre::add(NotificationRequest request, AddCompletion completion) {
  impl_->post([i = impl_.get(), request = std::move(request), completion = std::move(completion)]() mutable {
    // A request with a known identifier replaces the pending one. Clearing its missed mark sends
    // the new one through the delegate rather than straight to the screen.
    std::erase_if(i->pending, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
    std::erase(i->missed, request.identifier);
    i->pending.push_back(std::move(request));
    // Saved before the answer, so an accepted request survives an exit right after it; one due
    // already (the exit hand-back of a shown toast) is among the delivered ones by then.
    i->save();
    i->arm();
    if (completion) completion(std::nullopt);
  });
}

// The completion runs on the centre's thread and is called unchecked, so it must not be empty.
void LinuxNotificationCentre::pending_requests(PendingCompletion completion) {
  impl_->post([i = impl_.get(), completion = std::move(completion)] { completion(i->pending); });
}

void LinuxNotificationCentre::delivered_notifications(DeliveredCompletion completion) {
  impl_->post([i = impl_.get(), completion = std::move(completion)] { completion(i->delivered); });
}

void LinuxNotificationCentre::remove_pending(const std::vector<std::string>& identifiers) {
  impl_->post([i = impl_.get(), identifiers] {
    auto removed = std::erase_if(i->pending, [&](const NotificationRequest& r) {
      return std::find(identifiers.begin(), identifiers.end(), r.identifier) != identifiers.end();
    });
    if (removed) {
      i->save();
      if (i->delivering) i->arm();
    }
  });
}

void LinuxNotificationCentre::remove_delivered(const std::vector<std::string>& identifiers) {
  impl_->post([i = impl_.get(), identifiers] {
    auto removed = std::erase_if(i->delivered, [&](const DeliveredNotification& d) {
      return std::find(identifiers.begin(), identifiers.end(), d.request.identifier) != identifiers.end();
    });
    // Done even if nothing was removed: an entry pushed out by the limit can still have its popup
    // on screen.
    i->close_popups(identifiers);
    if (removed) i->save();
  });
}

// Replaces the whole set. Popups already on screen keep their buttons, since popup() reads the
// categories when it builds one.
void LinuxNotificationCentre::set_categories(std::vector<NotificationCategory> categories) {
  impl_->post([i = impl_.get(), categories = std::move(categories)]() mutable { i->categories = std::move(categories); });
}

void LinuxNotificationCentre::set_delegate(std::shared_ptr<NotificationDelegate> delegate) {
  impl_->post([i = impl_.get(), delegate = std::move(delegate)]() mutable {
    // Set before arm(), so whatever is due now already goes to the new delegate.
    i->delegate = std::move(delegate);
    i->arm();
  });
}

// Reports the stored status without asking the server.
void LinuxNotificationCentre::authorization_status(std::function<void(AuthorizationStatus)> completion) {
  impl_->post([i = impl_.get(), completion = std::move(completion)] { completion(i->status); });
}

void LinuxNotificationCentre::request_authorization(
    unsigned, std::function<void(bool, std::optional<std::string>)> completion) {
  impl_->post([i = impl_.get(), completion = std::move(completion)] {
    // Granted when a notification server answers; asked again while not granted, since a
    // server may start after the app did.
    if (i->status != AuthorizationStatus::Authorized) {
      // Authorized is final: it is saved, and later calls and runs don't probe again. Denied can
      // still turn into Authorized on a later call.
      auto next = i->server_present() ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
      if (next != i->status) {
        i->status = next;
        i->save();
      }
    }
    if (completion) completion(i->status == AuthorizationStatus::Authorized, std::nullopt);
  });
}

}  // namespace platform
