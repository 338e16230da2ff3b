/*
 * Reads and builds the identifiers reminders go by, turns a notification request into a ToastItem
 * and writes items as JSON for the toast page. The functions keep no state, so they can run on the
 * watcher's thread and the main thread alike.
 */
#include "toast-item.hpp"

namespace toast {

// "quorbel:42:snooze-1000" gives "42", while "quorbel:42" gives none for want of a second colon.
std::optional<std::string> todo_id_of(std::string_view identifier) {
  if (!identifier.starts_with(kReminderPrefix)) return std::nullopt;
  auto rest = identifier.substr(kReminderPrefix.size());
  auto colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  return std::string(rest.substr(0, colon));
}

std::string snooze_identifier(std::string_view todo_id, std::int64_t until_ms) {
  return std::string(kReminderPrefix) + std::string(todo_id) + ":snooze-" + std::to_string(until_ms);
}

std::string test_identifier(std::int64_t now_ns) {
  // A time before 1970 counts as 0, which keeps a minus sign out of the identifier.
  return "quorbel-" + std::to_string(now_ns < 0 ? 0 : now_ns);
}

ToastItem toast_item_from(const platform::NotificationRequest& request, double at_ms) {
  ToastItem item;
  item.id = request.identifier;
  item.title = request.content.title;
  item.body = request.content.body;
  item.category = request.content.category;
  item.todo = todo_id_of(request.identifier);
  item.at = at_ms;
  item.repeating = request.content.category == kCategoryRepeating;
  return item;
}

shell::Json to_json(const ToastItem& item) {
  shell::Json j = shell::Json::object();
  j["id"] = item.id;
  // The key is present even without a to-do id, as null.
  j["todo"] = item.todo ? shell::Json(*item.todo) : shell::Json(nullptr);
  j["title"] = item.title;
  j["body"] = item.body;
  j["at"] = item.at;
  j["repeating"] = item.repeating;
  return j;
}

shell::Json to_json(const std::vector<ToastItem>& items) {
  shell::Json out = shell::Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

}  // namespace toast
