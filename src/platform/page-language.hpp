#pragma once
// The language the app's pages report (navigator.language, Intl) from the user's locale.
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// The language tag of a POSIX locale name: "de_DE.UTF-8@euro" is "de-DE", "pt_BR" is "pt-BR",
// "fr" is "fr". "C", "POSIX" (with any encoding or modifier) and names with no readable
// language are "en-US".
std::string language_tag(std::string_view locale);

// The tag of the first of LC_ALL, LC_TIME and LANG that is set and not empty; "en-US" when
// none is. `variable` reads one (null when unset), as std::getenv does.
std::string page_language(const std::function<const char*(const char*)>& variable);

}  // namespace platform
