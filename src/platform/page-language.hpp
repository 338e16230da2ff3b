#pragma once
// The language the app's pages report (navigator.language, Intl) from the user's locale.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The language tag of a POSIX locale name: "de_DE.UTF-8@euro" is "de-DE", "pt_BR" is "pt-BR",
// "fr" is "fr". "C", "POSIX" (with any encoding or modifier) and names with no readable
// language are "en-US".
std::string language_tag(std::string_view locale);

// The tag of the first of LC_ALL, LC_TIME and LANG that is set and not empty; "en-US" when
// none is. `variable` reads one (null when unset), as std::getenv does.
std::string page_language(const std::function<const char*(const char*)>& variable);

// The dictionaries spelling is checked with: the user's languages in their order, as GLib lists
// them ("de_DE.UTF-8", "de_DE", "de", "C"), each plain "ll" or "ll_TT" name once; names with a
// codeset or modifier, "C" and "POSIX" are left out. "en_US" when none is left.
std::vector<std::string> spelling_languages(const std::vector<std::string>& names);

}  // namespace platform
