/*
 * Serves the toast page's commands from the shown list and returns taken-over reminders to the
 * notification centre at exit. The page reads the list, reports the height it needs so that the
 * window is shown or hidden, and sends the user's choice on a card. The layout step notes which
 * application was in front when the window appeared, and the action step reactivates it once the
 * last toast is gone. List locks are released before any window or centre call.
 */
#include "toast-window.hpp"

#include <unistd.h>

#include <algorithm>

#include "reminder-actions.hpp"
#include "shell/log.hpp"

namespace toast {

lib::Answer toasts(lib::CommandContext&) { return to_json(reminders().shown.copy()); }

// Places the window at the monitor's top right: on a monitor at x = 0 that is 1440 wide, the left
// edge is 1440 - 372 - 10 = 1058. A height of 0 or less, or an empty shown list, hides it.
lib::Answer toast_layout(lib::CommandContext& ctx, double height, const std::vector<Card>& cards, double radius) {
  auto& r = reminders();
  auto* window = ctx.app.window("toast");
  if (!window) return shell::Json(nullptr);
  bool any_shown;
  {
    std::lock_guard lock(r.shown.mutex);
    any_shown = !r.shown.items.empty();
  }
  if (height > 0 && any_shown) {
    window->set_size(kToastWidth, height);
    if (r.glass()) r.glass()(*window, cards, radius);
    if (auto monitor = window->current_monitor()) {
      // Monitor frames are already in logical points here.
      window->set_position(monitor->frame.x + monitor->frame.width - kToastWidth - kToastMargin,
                           monitor->frame.y + kToastMargin);
    }
    // Noted only on the change from hidden to visible, so a later layout of the open window keeps
    // the first pid.
    if (!window->is_visible()) {
      auto* front = r.front_app();
      r.front_app_pid = front ? front->frontmost_pid() : 0;
    }
    // Shown (or raised) without taking the focus from the app the user is in.
    window->show_without_focus();
  } else {
    if (r.glass()) r.glass()(*window, {}, radius);
    window->hide();
  }
  return shell::Json(nullptr);
}

lib::Answer toast_act(lib::CommandContext& ctx, const std::string& id, const std::string& kind) {
  auto& r = reminders();
  std::optional<ToastItem> item;
  {
    std::lock_guard lock(r.shown.mutex);
    for (const auto& t : r.shown.items) {
      if (t.id == id) {
        // Copied out, because dismissing below removes the entry from the shown list.
        item = t;
        break;
      }
    }
  }
  if (!item) return shell::Json(nullptr);

  // Any other kind only dismisses the toast.
  if (kind == "done" || kind == "hour" || kind == "tomorrow" || kind == "open") {
    handle_reminder_action(r, id, kind, item->title, item->body, item->category);
    if (auto* centre = r.centre()) centre->remove_delivered({id});
  }
  record_toasts_dismissed(r, {id});

  bool remaining;
  {
    std::lock_guard lock(r.shown.mutex);
    remaining = !r.shown.items.empty();
  }
  if (kind != "open" && !remaining) {
    // The exchange uses the pid up, so it is not activated again for a later toast.
    std::uint32_t pid = r.front_app_pid.exchange(0);
    if (pid != 0 && pid != static_cast<std::uint32_t>(::getpid())) {
      if (auto* front = r.front_app()) front->activate(pid);
    }
  }
  return shell::Json(nullptr);
}

void restore_toasts_on_exit() {
  auto& r = reminders();
  std::vector<ToastItem> items;
  {
    // Under the hand-off lock, so a watcher pass cannot be holding a reminder it has just
    // taken out of the centre but not yet listed.
    std::lock_guard handoff(r.handoff);
    // take_over tests this flag under the same lock, so once it is cleared no further reminder
    // leaves the centre.
    if (!r.taken_over.exchange(false)) return;
    {
      std::lock_guard lock(r.held.mutex);
      items = std::move(r.held.items);
      r.held.items.clear();
    }
    std::lock_guard lock(r.due.mutex);
    for (auto& item : r.due.items) items.push_back(std::move(item));
    r.due.items.clear();
  }
  r.stop_watcher();

  auto* centre = r.centre();
  if (items.empty() || !centre) return;
  // Items due within a second are added without a trigger: with now = 10000, one at 11000 goes
  // that way and one at 11001 is scheduled.
  const std::int64_t threshold = platform::now_ms(r.clock()) + 1000;

  auto answers = std::make_shared<platform::AnswerCounter>();
  for (const auto& item : items) {
    platform::NotificationContent content{item.title, item.body, true, item.category};
    // The handler shares ownership of the counter, since an answer may arrive after the wait below
    // has given up. An error counts as an answer too.
    auto handler = [answers](std::optional<std::string>) { answers->signal(); };
    if (item.at > static_cast<double>(threshold)) {
      schedule_calendar_request(*centre, item.id, std::move(content), handler, item.at);
    } else {
      centre->add(platform::NotificationRequest{item.id, std::move(content), std::nullopt}, handler);
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (!answers->receive(r.deadlines().hand_back)) {
      shell::log("the notification centre never answered while reminders were handed back");
      break;
    }
  }
}

}  // namespace toast
