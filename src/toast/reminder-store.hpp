#pragma once
// The two native queues kept in the user defaults: the reminder responses the main window
// drains, and the identifiers of dismissed toasts (the 300 most recent). One lock serialises
// every read-modify-write of both, whichever thread the action came from.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/user-defaults.hpp"
#include "shell/json.hpp"

namespace toast {

inline constexpr const char* kResponsesKey = "quorbel.reminderResponses";
inline constexpr const char* kDismissedKey = "quorbel.toastsDismissed";
inline constexpr std::size_t kDismissedLimit = 300;

struct ReminderResponse {
  std::string id;    // the to-do's id
  std::string kind;  // "open", "done" or "snooze"
  std::optional<double> until;

  bool operator==(const ReminderResponse&) const = default;
};

shell::Json to_json(const ReminderResponse& response);
// Any damage (not an array, an entry without "id" or "kind", a wrong kind of value) reads
// as an empty queue; other keys are skipped and a missing "until" is null.
std::vector<ReminderResponse> parse_responses(const std::string& text);
// Anything but an array of strings reads as empty.
std::vector<std::string> parse_dismissed(const std::string& text);

class ReminderStore {
 public:
  explicit ReminderStore(std::shared_ptr<platform::UserDefaults> defaults);

  void append_response(const ReminderResponse& response);
  // Answers the queue and removes it, readable or not.
  std::vector<ReminderResponse> drain_responses();

  std::vector<std::string> read_dismissed();
  // Adds each id not yet present (read and written once per new id), keeping the last 300.
  void add_dismissed(const std::vector<std::string>& ids);

 private:
  std::shared_ptr<platform::UserDefaults> defaults_;
  std::mutex mutex_;
};

}  // namespace toast
