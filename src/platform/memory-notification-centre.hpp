#pragma once
// A notification centre kept in memory, with its own thread for completion handlers like a
// real one. Tests drive delivery and responses by hand and can make it stop answering.
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "clock.hpp"
#include "notification-centre.hpp"

namespace platform {

class MemoryNotificationCentre final : public NotificationCentre {
 public:
  explicit MemoryNotificationCentre(std::shared_ptr<Clock> clock);
  ~MemoryNotificationCentre() override;

  void add(NotificationRequest request, AddCompletion completion) override;
  void pending_requests(PendingCompletion completion) override;
  void delivered_notifications(DeliveredCompletion completion) override;
  void remove_pending(const std::vector<std::string>& identifiers) override;
  void remove_delivered(const std::vector<std::string>& identifiers) override;
  void set_categories(std::vector<NotificationCategory> categories) override;
  void set_delegate(std::shared_ptr<NotificationDelegate> delegate) override;
  void authorization_status(std::function<void(AuthorizationStatus)> completion) override;
  void request_authorization(
      unsigned options, std::function<void(bool, std::optional<std::string>)> completion) override;

  // ---- controls for tests ----
  // When false, completion handlers are kept but never called (a centre that hangs).
  void set_answering(bool answering);
  // When set, every add is refused with this description.
  void set_add_error(std::optional<std::string> error);
  // Delivers every pending request whose trigger time has come (clock time), asking the
  // delegate how to present each. Waits until done.
  void deliver_due();
  // Puts a notification straight into the delivered list.
  void seed_delivered(DeliveredNotification notification);
  // Calls the delegate's response callback for a delivered (or pending) notification and
  // waits for it to finish. False when the identifier is unknown.
  bool respond(const std::string& identifier, const std::string& action);
  // Waits until every queued handler has run.
  void flush();

  std::vector<NotificationRequest> pending_now();
  std::vector<DeliveredNotification> delivered_now();
  std::vector<NotificationCategory> categories_now();
  // Options the delegate answered, one entry per presented notification.
  std::vector<unsigned> presented_options();
  std::vector<std::vector<std::string>> remove_pending_calls();
  std::vector<std::vector<std::string>> remove_delivered_calls();
  int authorization_requests();

 private:
  void enqueue(std::function<void()> task);
  void deliver_locked(NotificationRequest request, std::vector<DeliveredNotification>& fresh);
  void present(const std::vector<DeliveredNotification>& fresh);
  void run();

  std::shared_ptr<Clock> clock_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::function<void()>> held_;  // unanswered completions
  bool busy_ = false, stopping_ = false, answering_ = true;
  std::optional<std::string> add_error_;
  std::vector<NotificationRequest> pending_;
  std::vector<DeliveredNotification> delivered_;
  std::vector<NotificationCategory> categories_;
  std::shared_ptr<NotificationDelegate> delegate_;
  AuthorizationStatus status_ = AuthorizationStatus::NotDetermined;
  std::vector<unsigned> presented_;
  std::vector<std::vector<std::string>> removed_pending_, removed_delivered_;
  int authorization_requests_ = 0;
  std::thread thread_;
};

}  // namespace platform
