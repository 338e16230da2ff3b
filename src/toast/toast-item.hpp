#pragma once
// One reminder as the toast machinery holds it, and the identifiers it is known by.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/notification-centre.hpp"
#include "shell/json.hpp"

namespace toast {

inline constexpr std::string_view kReminderPrefix = "quorbel:";
inline constexpr const char* kCategoryReminder = "reminder";
inline constexpr const char* kCategoryRepeating = "reminder-repeating";

// The to-do id of a reminder identifier: the text between "quorbel:" and the next ":".
// None when the identifier does not start with "quorbel:" or has no further ":".
std::optional<std::string> todo_id_of(std::string_view identifier);

// "quorbel:<todo>:snooze-<until ms as a plain integer>".
std::string snooze_identifier(std::string_view todo_id, std::int64_t until_ms);

// "quorbel-<nanoseconds since 1970>": a test notification, outside every "quorbel:" rule.
std::string test_identifier(std::int64_t now_ns);

struct ToastItem {
  std::string id;
  std::string title;
  std::string body;
  std::string category;
  std::optional<std::string> todo;
  double at = 0;  // ms since 1970
  bool repeating = false;

  bool operator==(const ToastItem&) const = default;
};

ToastItem toast_item_from(const platform::NotificationRequest& request, double at_ms);

// {"id","todo","title","body","at","repeating"}; the category is never sent.
shell::Json to_json(const ToastItem& item);
shell::Json to_json(const std::vector<ToastItem>& items);

}  // namespace toast
