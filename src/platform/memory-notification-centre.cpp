/*
 * Keeps a notification centre's lists in memory under mutex_ and runs completion handlers and
 * delegate callbacks one at a time on a worker thread. enqueue puts a task on queue_, or on held_
 * while answering is off, and run calls tasks in order with the lock released. A request goes
 * through add into pending_, or straight to delivered_ without a trigger; deliver_due moves
 * pending ones on when their time comes, and present then asks the delegate about them. mutex_ is
 * not recursive, so code holding it must not call enqueue, present or flush.
 */
#include "memory-notification-centre.hpp"

#include <algorithm>
#include <future>

namespace platform {

namespace {
template <class List>
void remove_ids(List& list, const std::vector<std::string>& ids, auto id_of) {
  // Removes each item whose identifier is listed, duplicates included; an empty id list removes
  // nothing.
  std::erase_if(list, [&](const auto& item) { return std::find(ids.begin(), ids.end(), id_of(item)) != ids.end(); });
}
}  // namespace

// The worker can enter run before this constructor returns, which works because thread_ is the
// last member declared and the rest are already initialised.
MemoryNotificationCentre::MemoryNotificationCentre(std::shared_ptr<Clock> clock)
    : clock_(std::move(clock)), thread_([this] { run(); }) {}

MemoryNotificationCentre::~MemoryNotificationCentre() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Tasks already in queue_ still run before join returns, whereas those in held_ are destroyed
  // uncalled with the members.
  wake_.notify_all();
  thread_.join();
}

void MemoryNotificationCentre::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    // The wait ends with an empty queue only when stopping, so a stop never skips queued tasks.
    if (queue_.empty()) return;  // stopping
    auto task = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    // Tasks lock mutex_ themselves and may call back into the centre, so it must be free here.
    lock.unlock();
    task();
    task = nullptr;  // drop captured senders outside the lock
    lock.lock();
    // Cleared only after the task and its captures are gone, so flush cannot return while a
    // handler is still running.
    busy_ = false;
    if (queue_.empty()) idle_.notify_all();
  }
}

void MemoryNotificationCentre::enqueue(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (!answering_) {
      held_.push_back(std::move(task));
      return;
    }
    queue_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void MemoryNotificationCentre::flush() {
  std::unique_lock lock(mutex_);
  // Tasks in held_ are not waited for. A handler must not call this: busy_ stays true while it
  // runs, so the wait would never end.
  idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

// The caller holds mutex_. A delivered entry with the same identifier is replaced, and a copy goes
// to fresh so the caller can present it after unlocking.
void MemoryNotificationCentre::deliver_locked(NotificationRequest request,
                                              std::vector<DeliveredNotification>& fresh) {
  remove_ids(delivered_, {request.identifier}, [](const DeliveredNotification& d) { return d.request.identifier; });
  DeliveredNotification d{std::move(request), now_ms(*clock_)};
  delivered_.push_back(d);
  fresh.push_back(std::move(d));
}

void MemoryNotificationCentre::present(const std::vector<DeliveredNotification>& fresh) {
  for (const auto& d : fresh) {
    enqueue([this, d] {
      std::shared_ptr<NotificationDelegate> delegate;
      {
        std::lock_guard lock(mutex_);
        // Read when the task runs, so a delegate set after delivery but before presentation is the
        // one asked.
        delegate = delegate_;
      }
      // Without a delegate these stand: 16 + 8 + 2 = 26.
      unsigned options = presentation::kBanner | presentation::kList | presentation::kSound;
      if (delegate) {
        std::promise<unsigned> answer;
        auto future = answer.get_future();
        // std::function needs a copyable callable and a promise can only be moved, hence the
        // shared pointer.
        auto shared = std::make_shared<std::promise<unsigned>>(std::move(answer));
        delegate->will_present(d, [shared](unsigned o) { shared->set_value(o); });
        // The worker blocks until the delegate answers, so later tasks wait too; the answer may
        // come from another thread.
        options = future.get();
      }
      std::lock_guard lock(mutex_);
      presented_.push_back(options);
    });
  }
}

void MemoryNotificationCentre::add(NotificationRequest request, AddCompletion completion) {
  std::vector<DeliveredNotification> fresh;
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    error = add_error_;
    // A refused add changes neither list, so an older pending request with that identifier stays.
    if (!error) {
      remove_ids(pending_, {request.identifier}, [](const NotificationRequest& r) { return r.identifier; });
      if (request.trigger) {
        pending_.push_back(std::move(request));
      } else {
        deliver_locked(std::move(request), fresh);
      }
    }
  }
  // Queued before the completion, so the delegate is asked about an immediate notification before
  // the add is reported done.
  present(fresh);
  enqueue([completion = std::move(completion), error] {
    if (completion) completion(error);
  });
}

void MemoryNotificationCentre::pending_requests(PendingCompletion completion) {
  // The list is copied when the task runs, so it includes changes made after this call.
  enqueue([this, completion = std::move(completion)] { completion(pending_now()); });
}

void MemoryNotificationCentre::delivered_notifications(DeliveredCompletion completion) {
  enqueue([this, completion = std::move(completion)] { completion(delivered_now()); });
}

void MemoryNotificationCentre::remove_pending(const std::vector<std::string>& ids) {
  std::lock_guard lock(mutex_);
  // Records the call even when no identifier matches.
  removed_pending_.push_back(ids);
  remove_ids(pending_, ids, [](const NotificationRequest& r) { return r.identifier; });
}

void MemoryNotificationCentre::remove_delivered(const std::vector<std::string>& ids) {
  std::lock_guard lock(mutex_);
  removed_delivered_.push_back(ids);
  remove_ids(delivered_, ids, [](const DeliveredNotification& d) { return d.request.identifier; });
}

void MemoryNotificationCentre::set_categories(std::vector<NotificationCategory> categories) {
  std::lock_guard lock(mutex_);
  categories_ = std::move(categories);
}

void MemoryNotificationCentre::set_delegate(std::shared_ptr<NotificationDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

void MemoryNotificationCentre::authorization_status(std::function<void(AuthorizationStatus)> completion) {
  enqueue([this, completion = std::move(completion)] {
    AuthorizationStatus s;
    {
      std::lock_guard lock(mutex_);
      s = status_;
    }
    completion(s);
  });
}

void MemoryNotificationCentre::request_authorization(
    unsigned, std::function<void(bool, std::optional<std::string>)> completion) {
  {
    std::lock_guard lock(mutex_);
    ++authorization_requests_;
    // The status changes at once, even while answering is off; only the reply goes through the
    // queue. The options are ignored.
    if (status_ == AuthorizationStatus::NotDetermined) status_ = AuthorizationStatus::Authorized;
  }
  enqueue([this, completion = std::move(completion)] {
    bool granted;
    {
      std::lock_guard lock(mutex_);
      granted = status_ != AuthorizationStatus::Denied;
    }
    if (completion) completion(granted, std::nullopt);
  });
}

void MemoryNotificationCentre::set_answering(bool answering) {
  {
    std::lock_guard lock(mutex_);
    answering_ = answering;
    if (answering) {
      // Held tasks join the back of the queue in their original order.
      for (auto& t : held_) queue_.push_back(std::move(t));
      held_.clear();
    }
  }
  wake_.notify_all();
}

void MemoryNotificationCentre::set_add_error(std::optional<std::string> error) {
  std::lock_guard lock(mutex_);
  add_error_ = std::move(error);
}

void MemoryNotificationCentre::deliver_due() {
  std::vector<DeliveredNotification> fresh;
  {
    std::lock_guard lock(mutex_);
    auto now = now_ms(*clock_);
    std::vector<NotificationRequest> keep;
    for (auto& r : pending_) {
      // A trigger at 5 seconds is due at 5000 ms: it is kept at 4999 and delivered at 5000.
      if (!r.trigger || r.trigger->next_trigger_ms() <= now) {
        deliver_locked(std::move(r), fresh);
      } else {
        keep.push_back(std::move(r));
      }
    }
    pending_ = std::move(keep);
  }
  present(fresh);
  // While answering is off the presentations sit in held_, so this returns without them having
  // run.
  flush();
}

void MemoryNotificationCentre::seed_delivered(DeliveredNotification notification) {
  std::lock_guard lock(mutex_);
  // Keeps the given date, replaces no duplicate and asks no delegate.
  delivered_.push_back(std::move(notification));
}

bool MemoryNotificationCentre::respond(const std::string& identifier, const std::string& action) {
  std::optional<DeliveredNotification> found;
  std::shared_ptr<NotificationDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    for (const auto& d : delivered_) {
      // No break, so the last match wins. A pending match is used only when no delivered one
      // exists, and neither list is changed.
      if (d.request.identifier == identifier) found = d;
    }
    if (!found) {
      for (const auto& r : pending_) {
        if (r.identifier == identifier) found = DeliveredNotification{r, now_ms(*clock_)};
      }
    }
    delegate = delegate_;
  }
  // Having no delegate also gives false.
  if (!found || !delegate) return false;
  auto done = std::make_shared<std::promise<void>>();
  auto future = done->get_future();
  {
    // Responses come from the user, not as answers: they run even while answering is off.
    std::lock_guard lock(mutex_);
    queue_.push_back([delegate, response = NotificationResponse{*found, action}, done] {
      delegate->did_receive_response(response, [done] { done->set_value(); });
    });
  }
  wake_.notify_all();
  // Returns only once the delegate calls its completion, so calling this from a handler on the
  // worker thread would block forever.
  future.wait();
  return true;
}

std::vector<NotificationRequest> MemoryNotificationCentre::pending_now() {
  std::lock_guard lock(mutex_);
  // Returned by value, so the caller's copy is unaffected by later changes.
  return pending_;
}
std::vector<DeliveredNotification> MemoryNotificationCentre::delivered_now() {
  std::lock_guard lock(mutex_);
  return delivered_;
}
std::vector<NotificationCategory> MemoryNotificationCentre::categories_now() {
  std::lock_guard lock(mutex_);
  return categories_;
}
std::vector<unsigned> MemoryNotificationCentre::presented_options() {
  std::lock_guard lock(mutex_);
  return presented_;
}
std::vector<std::vector<std::string>> MemoryNotificationCentre::remove_pending_calls() {
  std::lock_guard lock(mutex_);
  return removed_pending_;
}
std::vector<std::vector<std::string>> MemoryNotificationCentre::remove_delivered_calls() {
  std::lock_guard lock(mutex_);
  return removed_delivered_;
}
int MemoryNotificationCentre::authorization_requests() {
  std::lock_guard lock(mutex_);
  return authorization_requests_;
}

}  // namespace platform
