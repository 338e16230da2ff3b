/*
 * Turns millisecond times into whole-second triggers and converts requests and delivered
 * notifications to and from JSON. A delivered notification is stored as its request's object plus
 * a date, so both readers share the same checks. Reading gives nullopt for an object it cannot
 * accept.
 */
#include "notification-centre.hpp"

#include <cmath>
#include <limits>

namespace platform {

CalendarTrigger CalendarTrigger::at_ms(double ms) {
  // Dividing by 1000 keeps next_trigger_ms within 64 bits. NaN compares false, so it gives 0 like
  // negative infinity.
  if (!std::isfinite(ms)) return CalendarTrigger{ms > 0 ? std::numeric_limits<std::int64_t>::max() / 1000 : 0};
  // Floor rounds down below zero too: 1999 ms gives 1, and -1 ms gives -1.
  double seconds = std::floor(ms / 1000.0);
  constexpr double limit = 9.0e15;  // far beyond any calendar, still exact as an integer
  // Clamping comes before the cast, and 9.0e15 times 1000 still fits in 64 bits.
  if (seconds > limit) seconds = limit;
  if (seconds < -limit) seconds = -limit;
  return CalendarTrigger{static_cast<std::int64_t>(seconds)};
}

shell::Json to_json(const NotificationRequest& request) {
  shell::Json j = shell::Json::object();
  j["identifier"] = request.identifier;
  j["title"] = request.content.title;
  j["body"] = request.content.body;
  j["sound"] = request.content.default_sound;
  j["category"] = request.content.category;
  j["at"] = request.trigger ? shell::Json(request.trigger->at_seconds) : shell::Json(nullptr);
  return j;
}

std::optional<NotificationRequest> request_from_json(const shell::Json& j) {
  if (!j.is_object()) return std::nullopt;
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = j.find(key);
    // A missing text reads as empty, but one of another type rejects the whole request.
    if (it == j.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  auto id = j.find("identifier");
  if (id == j.end() || !id->is_string() || id->get<std::string>().empty()) return std::nullopt;
  auto title = text("title"), body = text("body"), category = text("category");
  if (!title || !body || !category) return std::nullopt;
  NotificationRequest r;
  r.identifier = id->get<std::string>();
  r.content.title = *title;
  r.content.body = *body;
  r.content.category = *category;
  auto sound = j.find("sound");
  // Anything but a true boolean means no sound, without rejecting the request.
  r.content.default_sound = sound != j.end() && sound->is_boolean() && sound->get<bool>();
  auto at = j.find("at");
  if (at != j.end() && !at->is_null()) {
    // A missing or null time means no trigger; a fractional number is refused.
    if (!at->is_number_integer()) return std::nullopt;
    r.trigger = CalendarTrigger{at->get<std::int64_t>()};
  }
  return r;
}

shell::Json to_json(const DeliveredNotification& n) {
  shell::Json j = to_json(n.request);
  j["date"] = n.date_ms;
  return j;
}

std::optional<DeliveredNotification> delivered_from_json(const shell::Json& j) {
  auto request = request_from_json(j);
  if (!request) return std::nullopt;
  auto date = j.find("date");
  // Unlike the trigger time, the date is required.
  if (date == j.end() || !date->is_number_integer()) return std::nullopt;
  return DeliveredNotification{std::move(*request), date->get<std::int64_t>()};
}

}  // namespace platform
