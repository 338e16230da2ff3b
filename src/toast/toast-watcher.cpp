/*
 * Carries reminders from the notification centre through the held list to the due list, then
 * merges due and delivered ones into the shown list. A pass runs those steps in that order, so a
 * reminder taken over late can come due in the same pass. The handoff mutex is taken before a list
 * mutex, and no two list mutexes are held together. The thread class repeats the pass and posts
 * changed lists to the main thread, which plays the sound and updates the window.
 */
#include "toast-watcher.hpp"

#include <algorithm>
#include <pthread.h>

#include "shell/log.hpp"

namespace toast {

namespace {
bool contains_id(const std::vector<ToastItem>& list, const std::string& id) {
  return std::any_of(list.begin(), list.end(), [&](const ToastItem& t) { return t.id == id; });
}
}  // namespace

ToastWatcher::ToastWatcher(Reminders& reminders, std::int64_t start_ms)
    : r_(reminders), start_ms_(start_ms) {}

// Waits for the centre without holding handoff, since the exit hand-back needs that lock and the
// answer may take the whole query deadline. The limit is inclusive: with now = 100000, a reminder
// at 105000 is taken and one at 105001 is left for a later pass.
void ToastWatcher::take_over(std::int64_t now) {
  auto* centre = r_.centre();
  if (!centre) return;
  {
    std::lock_guard handoff(r_.handoff);
    // Must come before the query: cleared any later, it could lose a cancellation made while the
    // answer is awaited.
    r_.cancelled_during_take_over.clear();
  }
  platform::CentreWait<std::vector<ToastItem>> wait(r_.deadlines().query);
  centre->pending_requests([sender = wait.take_sender(), now](std::vector<platform::NotificationRequest> requests) {
    std::vector<ToastItem> due_soon;
    for (const auto& request : requests) {
      if (!request.identifier.starts_with(kReminderPrefix) || !request.trigger) continue;
      auto at = request.trigger->next_trigger_ms();
      if (at > now + kTakeOverAheadMs) continue;
      due_soon.push_back(toast_item_from(request, static_cast<double>(at)));
    }
    sender.send(std::move(due_soon));
  });
  auto answer = wait.wait();
  // On a failed or late answer nothing has been removed from the centre, so the next pass simply
  // asks again.
  if (!answer.ok() || answer.value().empty()) return;

  std::lock_guard handoff(r_.handoff);
  // After the exit hand-back nothing more is taken: what stays in the centre is safe there.
  if (!r_.taken_over.load()) return;
  // A reminder the page cancelled meanwhile stays cancelled; if it was scheduled again, the
  // new request is still in the centre and the next pass takes that one.
  const auto& cancelled = r_.cancelled_during_take_over;
  std::erase_if(answer.value(), [&](const ToastItem& item) {
    return std::find(cancelled.begin(), cancelled.end(), item.id) != cancelled.end();
  });
  if (answer.value().empty()) return;
  std::vector<std::string> ids;
  for (const auto& item : answer.value()) ids.push_back(item.id);
  centre->remove_pending(ids);
  std::lock_guard lock(r_.held.mutex);
  for (auto& item : answer.value()) {
    // An id already held keeps its entry, so one reminder cannot come due twice.
    if (!contains_id(r_.held.items, item.id)) r_.held.items.push_back(std::move(item));
  }
}

// Splits the held list at now, inclusive: with now = 5000, an item at 5000 moves and one at 5001
// stays. Holding handoff across both list locks hides the moment when an item is in neither list.
std::vector<ToastItem> ToastWatcher::come_due(std::int64_t now) {
  std::lock_guard handoff(r_.handoff);
  std::vector<ToastItem> came_due;
  {
    std::lock_guard lock(r_.held.mutex);
    std::vector<ToastItem> keep;
    for (auto& item : r_.held.items) {
      if (item.at <= static_cast<double>(now)) {
        came_due.push_back(std::move(item));
      } else {
        keep.push_back(std::move(item));
      }
    }
    r_.held.items = std::move(keep);
  }
  if (!came_due.empty()) {
    std::lock_guard lock(r_.due.mutex);
    for (const auto& item : came_due) {
      // An undismissed earlier entry with the same id gives way to the new one, so due keeps one
      // entry per id.
      std::erase_if(r_.due.items, [&](const ToastItem& t) { return t.id == item.id; });
      r_.due.items.push_back(item);
    }
  }
  return came_due;
}

std::optional<ToastUpdate> ToastWatcher::pass() {
  const std::int64_t now = platform::now_ms(r_.clock());

  take_over(now);
  const bool any_came_due = !come_due(now).empty();

  std::vector<ToastItem> delivered;
  // Up to and including 6000 ms after the start, delivered stays empty and the list is built from
  // due alone.
  if (now - start_ms_ > kDeliveredAfterStartMs) {
    auto* centre = r_.centre();
    if (!centre) return std::nullopt;
    platform::CentreWait<std::vector<ToastItem>> wait(r_.deadlines().query);
    centre->delivered_notifications([sender = wait.take_sender()](std::vector<platform::DeliveredNotification> list) {
      std::vector<ToastItem> items;
      for (const auto& d : list) items.push_back(toast_item_from(d.request, static_cast<double>(d.date_ms)));
      sender.send(std::move(items));
    });
    auto answer = wait.wait();
    if (!answer.ok()) return std::nullopt;  // keep what the window shows
    delivered = std::move(answer.value());
  }

  const auto dismissed = r_.store().read_dismissed();
  // Read again because the queries above may have taken seconds, and ages are measured from here.
  const double now2 = static_cast<double>(platform::now_ms(r_.clock()));

  // Due items go in first, so when an id is also among the delivered ones, the due copy wins.
  std::vector<ToastItem> visible = r_.due.copy();
  for (auto& item : delivered) {
    if (now2 - item.at >= static_cast<double>(kDeliveredMaxAgeMs)) continue;
    if (std::find(dismissed.begin(), dismissed.end(), item.id) != dismissed.end()) continue;
    if (contains_id(visible, item.id)) continue;
    visible.push_back(std::move(item));
  }
  std::stable_sort(visible.begin(), visible.end(), [](const ToastItem& a, const ToastItem& b) { return a.at > b.at; });

  std::lock_guard lock(r_.shown.mutex);
  if (visible == r_.shown.items) return std::nullopt;
  auto young = [&](const ToastItem& t) { return now2 - t.at < static_cast<double>(kFreshMs); };
  bool fresh;
  // A reminder that came due in this pass makes the update fresh. Otherwise one must be under
  // 90000 ms old and not yet shown: a new delivered item aged 30000 ms counts, one aged 90000 ms
  // does not.
  if (any_came_due) {
    fresh = true;
  } else if (visible.empty()) {
    fresh = false;
  } else if (r_.shown.items.empty()) {
    fresh = std::any_of(visible.begin(), visible.end(), young);
  } else {
    fresh = std::any_of(visible.begin(), visible.end(),
                        [&](const ToastItem& t) { return young(t) && !contains_id(r_.shown.items, t.id); });
  }
  // Stored before the main thread has sent the list, so the next pass compares with this one and
  // does not post it twice.
  r_.shown.items = visible;
  return ToastUpdate{std::move(visible), fresh};
}

void toast_update_on_main(Reminders& r, const std::vector<ToastItem>& list, bool fresh) {
  if (fresh) {
    if (auto* sound = r.sound()) sound->play("Glass");
  }
  emit_toasts(r, list);
}

// ---- the thread ----

ToastWatcherThread::ToastWatcherThread(Reminders& reminders, shell::App& app, std::chrono::milliseconds cycle)
    : r_(reminders), app_(app), cycle_(cycle), thread_([this] { run(); }) {}

ToastWatcherThread::~ToastWatcherThread() {
  stop();
  join();
}

void ToastWatcherThread::stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so run() cannot miss it between testing the flag and falling asleep.
    stopping_ = true;
  }
  wake_.notify_all();
}

void ToastWatcherThread::join() {
  // A thread cannot join itself, so a call from the watcher's own thread returns at once.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

// thread_ is the last member declared, so the mutex, the flag and the condition variable exist
// before this begins.
void ToastWatcherThread::run() {
  pthread_setname_np(pthread_self(), "toast-watcher");
  ToastWatcher watcher(r_, platform::now_ms(r_.clock()));
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    // Released during the pass, so stop() does not have to wait for the centre's answers.
    lock.unlock();
    try {
      if (auto update = watcher.pass()) {
        Reminders* r = &r_;
        app_.post([r, update = std::move(*update)] { toast_update_on_main(*r, update.list, update.fresh); });
      }
    } catch (const std::exception& e) {
      shell::log(std::string("toast watcher pass failed: ") + e.what());
    }
    lock.lock();
    // The sleep resumes after spurious wake-ups until the whole cycle has passed.
    wake_.wait_for(lock, cycle_, [&] { return stopping_; });
  }
}

}  // namespace toast
