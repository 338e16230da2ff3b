/*
 * Looks up one named argument in a call's JSON and checks its type before converting it. The
 * readers share one lookup, which treats a missing name, a null value and arguments that aren't an
 * object alike. Each reader then decides whether that absence is an error, a fallback or an empty
 * result.
 */
#pragma once
// Readers for the named arguments of a service call. Each answers a readable error that
// names the argument, so a page learns what it sent wrong.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/json.hpp"
#include "shell/result.hpp"

namespace platform::args {

// The pointer leads into `args`, so it is good only while that JSON lives and isn't changed.
inline const shell::Json* find(const shell::Json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(name);
  return it == args.end() || it->is_null() ? nullptr : &*it;
}

inline shell::Result<std::string> text(const shell::Json& args, std::string_view name) {
  const auto* v = find(args, name);
  if (!v) return shell::fail(std::string(name) + " is missing");
  if (!v->is_string()) return shell::fail(std::string(name) + " must be a text");
  return v->get<std::string>();
}

// Absence is a success holding an empty optional, while a wrong type is a failure; an empty text
// counts as present.
inline shell::Result<std::optional<std::string>> optional_text(const shell::Json& args, std::string_view name) {
  const auto* v = find(args, name);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return shell::fail(std::string(name) + " must be a text");
  return std::optional<std::string>(v->get<std::string>());
}

// The fallback covers absence only: 1 or "true" is an error.
inline shell::Result<bool> flag(const shell::Json& args, std::string_view name, bool fallback) {
  const auto* v = find(args, name);
  if (!v) return fallback;
  if (!v->is_boolean()) return shell::fail(std::string(name) + " must be true or false");
  return v->get<bool>();
}

inline shell::Result<double> number(const shell::Json& args, std::string_view name) {
  const auto* v = find(args, name);
  if (!v) return shell::fail(std::string(name) + " is missing");
  if (!v->is_number()) return shell::fail(std::string(name) + " must be a number");
  return v->get<double>();
}

inline shell::Result<std::uint64_t> id(const shell::Json& args, std::string_view name) {
  const auto* v = find(args, name);
  if (!v) return shell::fail(std::string(name) + " is missing");
  // The sign is checked before the unsigned read, where -1 would wrap round to a huge id. A number
  // held as floating point, such as 3.0, is refused too.
  if (!v->is_number_integer() || v->get<std::int64_t>() < 0) {
    return shell::fail(std::string(name) + " must be a whole number");
  }
  return v->get<std::uint64_t>();
}

// A text or a list of texts ("path" or "paths").
inline shell::Result<std::vector<std::string>> texts(const shell::Json& args, std::string_view name) {
  const auto* v = find(args, name);
  if (!v) return shell::fail(std::string(name) + " is missing");
  std::vector<std::string> out;
  // A single text becomes a list of one, so callers handle both forms the same way.
  if (v->is_string()) {
    out.push_back(v->get<std::string>());
    return out;
  }
  if (!v->is_array()) return shell::fail(std::string(name) + " must be a list of texts");
  for (const auto& item : *v) {
    // One wrong item fails the whole list, and the texts read so far are dropped; an empty list is
    // accepted.
    if (!item.is_string()) return shell::fail(std::string(name) + " must be a list of texts");
    out.push_back(item.get<std::string>());
  }
  return out;
}

inline const shell::Json& options(const shell::Json& args) {
  // Static because the function returns a reference, which must outlive the call when there are no
  // options to point at.
  static const shell::Json empty = shell::Json::object();
  const auto* v = find(args, "options");
  // Options of another type, such as a list, count as empty and give no error.
  return v && v->is_object() ? *v : empty;
}

}  // namespace platform::args
