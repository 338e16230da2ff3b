/*
 * Turns locale names into the language tag pages see and into a list of spelling dictionaries.
 * page_language() picks one variable and hands its value to language_tag(), which falls back to
 * en-US for a name it can't read. spelling_languages() filters a list and keeps the names as
 * written.
 */
#include "platform/page-language.hpp"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

constexpr const char* kFallback = "en-US";

// True for empty text, so callers check the size first. The unsigned char matters: the cctype
// functions are undefined for negative char values.
bool all_of(std::string_view text, int (*test)(int)) {
  return std::all_of(text.begin(), text.end(), [test](unsigned char c) { return test(c) != 0; });
}

std::string cased(std::string_view text, int (*change)(int)) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(change(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string language_tag(std::string_view locale) {
  // language[_territory][.codeset][@modifier]
  std::string_view name = locale.substr(0, locale.find_first_of(".@"));
  if (name == "C" || name == "POSIX") return kFallback;
  std::string_view language = name.substr(0, name.find('_'));
  if (language.size() < 2 || language.size() > 3 || !all_of(language, std::isalpha)) return kFallback;
  std::string tag = cased(language, std::tolower);
  // No underscore, so no territory. Leaving here also keeps the substr below from starting past
  // the end, which would throw.
  if (language.size() == name.size()) return tag;
  std::string_view territory = name.substr(language.size() + 1);
  // A territory that is neither two letters nor three digits says nothing a tag can carry.
  if (territory.size() == 2 && all_of(territory, std::isalpha)) return tag + "-" + cased(territory, std::toupper);
  // "es_419" gives "es-419".
  if (territory.size() == 3 && all_of(territory, std::isdigit)) return tag + "-" + std::string(territory);
  return tag;
}

std::string page_language(const std::function<const char*(const char*)>& variable) {
  // LC_TIME before LANG: dates are what the pages format most.
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = variable(name);
    // The first variable with a value decides even when it names no language: LC_ALL=C gives en-US
    // whatever LANG holds.
    if (value && *value) return language_tag(value);
  }
  return kFallback;
}

std::vector<std::string> spelling_languages(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& name : names) {
    if (name.find_first_of(".@") != std::string::npos || name == "C" || name == "POSIX") continue;
    std::string_view language = std::string_view(name).substr(0, name.find('_'));
    if (language.size() < 2 || language.size() > 3 || !all_of(language, std::isalpha)) continue;
    // Searching the list itself drops repeats while keeping the user's order.
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  }
  if (out.empty()) out.push_back("en_US");
  return out;
}

}  // namespace platform
