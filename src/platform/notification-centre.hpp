#pragma once
// The notification centre as the reminders code sees it: requests with an identifier, a
// content and an optional calendar trigger; pending and delivered lists; categories with
// actions; a delegate that decides how a notification is presented and hears the user's
// responses. Every completion handler and delegate callback runs on the centre's own thread,
// never on the caller's; callers wait for the answers with a CentreWait.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace platform {

struct NotificationContent {
  std::string title;
  std::string body;
  bool default_sound = false;
  std::string category;  // empty: no category, so no action buttons
};

// Fires once at a whole second (seconds since 1970); the finest unit of the trigger.
struct CalendarTrigger {
  std::int64_t at_seconds = 0;
  // The trigger for a time in milliseconds: its whole second, fractions dropped.
  static CalendarTrigger at_ms(double ms);
  std::int64_t next_trigger_ms() const { return at_seconds * 1000; }
};

struct NotificationRequest {
  std::string identifier;
  NotificationContent content;
  std::optional<CalendarTrigger> trigger;  // none: delivered at once
};

struct DeliveredNotification {
  NotificationRequest request;
  std::int64_t date_ms = 0;  // delivery time
};

struct NotificationAction {
  std::string identifier;
  std::string title;
};

struct NotificationCategory {
  std::string identifier;
  std::vector<NotificationAction> actions;
};

// The action identifier of a response when the user clicked the notification itself.
inline constexpr const char* kDefaultActionIdentifier = "platform.default-action";

struct NotificationResponse {
  DeliveredNotification notification;
  std::string action_identifier;
};

// Presentation options, as bits.
namespace presentation {
inline constexpr unsigned kBadge = 1;
inline constexpr unsigned kSound = 2;
inline constexpr unsigned kAlert = 4;
inline constexpr unsigned kList = 8;
inline constexpr unsigned kBanner = 16;
}  // namespace presentation

// Authorisation options, as bits.
namespace authorization {
inline constexpr unsigned kBadge = 1;
inline constexpr unsigned kSound = 2;
inline constexpr unsigned kAlert = 4;
}  // namespace authorization

enum class AuthorizationStatus { NotDetermined = 0, Denied = 1, Authorized = 2, Provisional = 3, Ephemeral = 4 };

class NotificationDelegate {
 public:
  virtual ~NotificationDelegate() = default;
  // A notification is about to be shown while the app runs: answer the presentation options.
  virtual void will_present(const DeliveredNotification& notification,
                            std::function<void(unsigned options)> completion) = 0;
  // The user acted on a notification (an action button, or the notification itself).
  virtual void did_receive_response(const NotificationResponse& response,
                                    std::function<void()> completion) = 0;
};

class NotificationCentre {
 public:
  using AddCompletion = std::function<void(std::optional<std::string> error)>;
  using PendingCompletion = std::function<void(std::vector<NotificationRequest>)>;
  using DeliveredCompletion = std::function<void(std::vector<DeliveredNotification>)>;

  virtual ~NotificationCentre() = default;
  // A request with an identifier the centre already holds replaces it.
  virtual void add(NotificationRequest request, AddCompletion completion) = 0;
  virtual void pending_requests(PendingCompletion completion) = 0;
  virtual void delivered_notifications(DeliveredCompletion completion) = 0;
  virtual void remove_pending(const std::vector<std::string>& identifiers) = 0;
  virtual void remove_delivered(const std::vector<std::string>& identifiers) = 0;
  virtual void set_categories(std::vector<NotificationCategory> categories) = 0;
  // The centre keeps the delegate alive.
  virtual void set_delegate(std::shared_ptr<NotificationDelegate> delegate) = 0;
  virtual void authorization_status(std::function<void(AuthorizationStatus)> completion) = 0;
  virtual void request_authorization(
      unsigned options, std::function<void(bool granted, std::optional<std::string> error)> completion) = 0;
};

// ---- waiting for a completion handler ----

inline constexpr const char* kCentreNeverAnswered = "the notification centre never answered";

namespace detail {
template <class T>
struct OneShotState {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<T> value;
  bool closed = false;  // every sender is gone
};

template <class T>
struct SenderCore {
  explicit SenderCore(std::shared_ptr<OneShotState<T>> s) : state(std::move(s)) {}
  SenderCore(const SenderCore&) = delete;
  SenderCore& operator=(const SenderCore&) = delete;
  std::shared_ptr<OneShotState<T>> state;
  ~SenderCore() {
    {
      std::lock_guard lock(state->mutex);
      state->closed = true;
    }
    state->cv.notify_all();
  }
};
}  // namespace detail

// The sending half: copyable (it lives inside completion handlers); the first send wins.
// When the last copy is destroyed without sending, the receiver stops waiting at once.
template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::shared_ptr<detail::OneShotState<T>> state)
      : core_(std::make_shared<detail::SenderCore<T>>(std::move(state))) {}
  void send(T value) const {
    auto& s = *core_->state;
    {
      std::lock_guard lock(s.mutex);
      if (s.value) return;
      s.value = std::move(value);
    }
    s.cv.notify_all();
  }

 private:
  std::shared_ptr<detail::SenderCore<T>> core_;
};

// The waiting half. The deadline is fixed when the channel is made, that is, when the
// request is sent, and measured on the monotonic clock.
template <class T>
class CentreWait {
 public:
  explicit CentreWait(std::chrono::steady_clock::duration deadline)
      : state_(std::make_shared<detail::OneShotState<T>>()),
        sender_(OneShotSender<T>(state_)),
        until_(std::chrono::steady_clock::now() + deadline) {}
  // The sender, handed over once to the request's completion handler.
  OneShotSender<T> take_sender() {
    OneShotSender<T> out = std::move(*sender_);
    sender_.reset();
    return out;
  }

  // The answer, or kCentreNeverAnswered when the deadline passed or the handler was dropped
  // without answering.
  shell::Result<T> wait() {
    sender_.reset();  // an untaken sender must not keep the channel open
    std::unique_lock lock(state_->mutex);
    state_->cv.wait_until(lock, until_, [&] { return state_->value.has_value() || state_->closed; });
    if (state_->value) return std::move(*state_->value);
    return shell::fail(kCentreNeverAnswered);
  }

 private:
  std::shared_ptr<detail::OneShotState<T>> state_;
  std::optional<OneShotSender<T>> sender_;
  std::chrono::steady_clock::time_point until_;
};

// A channel that many completion handlers send into (the exit hand-back): each receive waits
// up to its own deadline from its own start.
class AnswerCounter {
 public:
  void signal() {
    {
      std::lock_guard lock(mutex_);
      ++count_;
    }
    cv_.notify_all();
  }
  // True when one more answer arrived within `deadline`.
  bool receive(std::chrono::steady_clock::duration deadline) {
    std::unique_lock lock(mutex_);
    if (!cv_.wait_for(lock, deadline, [&] { return count_ > 0; })) return false;
    --count_;
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::size_t count_ = 0;
};

// ---- stored form (the Linux centre keeps its lists in a file) ----

shell::Json to_json(const NotificationRequest& request);
std::optional<NotificationRequest> request_from_json(const shell::Json& json);
shell::Json to_json(const DeliveredNotification& notification);
std::optional<DeliveredNotification> delivered_from_json(const shell::Json& json);

}  // namespace platform
