#include "platform/page-language.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(LanguageTag, FromLocaleNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8@euro", "de-DE"},
      {"de_DE.UTF-8", "de-DE"},
      {"pt_BR", "pt-BR"},
      {"fr", "fr"},
      {"sr_RS@latin", "sr-RS"},
      {"es_419.UTF-8", "es-419"},
      {"ast_ES.UTF-8", "ast-ES"},
      {"EN_gb.utf8", "en-GB"},
      {"C", "en-US"},
      {"C.UTF-8", "en-US"},
      {"POSIX", "en-US"},
      {"POSIX@modifier", "en-US"},
      {"", "en-US"},
      {"x", "en-US"},
      {"/usr/lib/locale/de", "en-US"},
      {"de_Deutschland", "de"},
  };
  for (const auto& [locale, tag] : cases) EXPECT_EQ(platform::language_tag(locale), tag) << locale;
}

TEST(PageLanguage, FirstSetVariableOfLcAllLcTimeLang) {
  using Vars = std::map<std::string, std::string>;
  const std::pair<Vars, const char*> cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, "de-DE"},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, "en-US"},
      {{{"LC_TIME", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "pt-BR"},
      {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_TIME", "pt_BR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "fr-FR"},
      // Set but empty counts as unset.
      {{{"LC_ALL", ""}, {"LC_TIME", ""}, {"LANG", "fr"}}, "fr"},
      // Other categories say nothing about the pages' language.
      {{{"LC_MESSAGES", "de_DE.UTF-8"}, {"LANGUAGE", "de"}}, "en-US"},
      {{}, "en-US"},
  };
  for (const auto& [vars, tag] : cases) {
    auto lookup = [&vars](const char* name) -> const char* {
      auto it = vars.find(name);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
    std::string shown;
    for (const auto& [name, value] : vars) shown += name + "=" + value + " ";
    EXPECT_EQ(platform::page_language(lookup), tag) << shown;
  }
}

TEST(SpellingLanguages, PlainNamesInOrderOnce) {
  using Names = std::vector<std::string>;
  const std::pair<Names, Names> cases[] = {
      {{"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE", "de"}},
      {{"fr_FR", "en_GB", "en", "fr_FR", "C.UTF-8", "POSIX"}, {"fr_FR", "en_GB", "en"}},
      {{"sr_RS@latin", "sr_RS", "sr"}, {"sr_RS", "sr"}},
      {{"C"}, {"en_US"}},
      {{}, {"en_US"}},
      {{"x", "12_AB"}, {"en_US"}},
  };
  for (const auto& [names, want] : cases) EXPECT_EQ(platform::spelling_languages(names), want);
}

}  // namespace
