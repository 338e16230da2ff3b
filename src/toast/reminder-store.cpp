/*
 * Keeps both queues as JSON text in the user defaults. An addition reads the stored text, parses
 * it, extends the list and writes it back under mutex_, so two threads can't overwrite each
 * other's additions. Damaged text parses to an empty list, and the next addition then replaces it.
 */
#include "reminder-store.hpp"

#include <algorithm>

namespace toast {

shell::Json to_json(const ReminderResponse& r) {
  shell::Json j = shell::Json::object();
  j["id"] = r.id;
  j["kind"] = r.kind;
  j["until"] = r.until ? shell::Json(*r.until) : shell::Json(nullptr);
  return j;
}

std::vector<ReminderResponse> parse_responses(const std::string& text) {
  // Exceptions are turned off here, so bad JSON comes back as a discarded value rather than a
  // throw.
  auto parsed = shell::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return {};
  std::vector<ReminderResponse> out;
  for (const auto& entry : parsed) {
    // One bad entry drops the whole queue: a complete entry followed by {"id":"b"} gives an empty
    // result, not one response.
    if (!entry.is_object()) return {};
    auto id = entry.find("id");
    auto kind = entry.find("kind");
    if (id == entry.end() || !id->is_string() || kind == entry.end() || !kind->is_string()) return {};
    ReminderResponse r{id->get<std::string>(), kind->get<std::string>(), std::nullopt};
    auto until = entry.find("until");
    if (until != entry.end() && !until->is_null()) {
      if (!until->is_number()) return {};
      r.until = until->get<double>();
    }
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<std::string> parse_dismissed(const std::string& text) {
  auto parsed = shell::Json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_array()) return {};
  std::vector<std::string> out;
  for (const auto& entry : parsed) {
    if (!entry.is_string()) return {};
    out.push_back(entry.get<std::string>());
  }
  return out;
}

ReminderStore::ReminderStore(std::shared_ptr<platform::UserDefaults> defaults)
    : defaults_(std::move(defaults)) {}

void ReminderStore::append_response(const ReminderResponse& response) {
  std::lock_guard lock(mutex_);
  auto stored = defaults_->string_for_key(kResponsesKey);
  auto queue = stored ? parse_responses(*stored) : std::vector<ReminderResponse>{};
  queue.push_back(response);
  shell::Json out = shell::Json::array();
  for (const auto& r : queue) out.push_back(to_json(r));
  defaults_->set_string(kResponsesKey, out.dump());
}

std::vector<ReminderResponse> ReminderStore::drain_responses() {
  std::lock_guard lock(mutex_);
  auto stored = defaults_->string_for_key(kResponsesKey);
  auto queue = stored ? parse_responses(*stored) : std::vector<ReminderResponse>{};
  // Reading and removing under one lock puts a response added by another thread either in this
  // batch or in the next.
  defaults_->remove(kResponsesKey);
  return queue;
}

std::vector<std::string> ReminderStore::read_dismissed() {
  std::lock_guard lock(mutex_);
  auto stored = defaults_->string_for_key(kDismissedKey);
  return stored ? parse_dismissed(*stored) : std::vector<std::string>{};
}

void ReminderStore::add_dismissed(const std::vector<std::string>& ids) {
  std::lock_guard lock(mutex_);
  for (const auto& id : ids) {
    // Reading again for each id means a repeat within ids is found too and skipped.
    auto stored = defaults_->string_for_key(kDismissedKey);
    auto list = stored ? parse_dismissed(*stored) : std::vector<std::string>{};
    if (std::find(list.begin(), list.end(), id) != list.end()) continue;
    list.push_back(id);
    // New ids go to the back, so the oldest fall off the front: at 301 entries the first one is
    // erased. An id already listed keeps its place.
    if (list.size() > kDismissedLimit) list.erase(list.begin(), list.end() - kDismissedLimit);
    defaults_->set_string(kDismissedKey, shell::Json(list).dump());
  }
}

}  // namespace toast
