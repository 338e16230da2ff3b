/*
 * Finds speech models by scanning the folders directly under a root path each time it is asked;
 * only the root is kept between calls. A folder counts only when its acoustic definition, a
 * language model and a dictionary are all found, so a partial install is passed over. Lookups then
 * pick from the sorted results by tag.
 */
#include "models.hpp"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

namespace speech_engine {
namespace {

namespace fs = std::filesystem;

fs::path& root_slot() {
  static fs::path root = "/usr/share/pocketsphinx/model";
  return root;
}

// The unsigned char parameter matters: std::tolower is undefined for the negative values a plain
// char can hold.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// "en-us" gives "en"; without a hyphen, find answers npos and the whole tag comes back.
std::string language_of(const std::string& tag) { return tag.substr(0, tag.find('-')); }

std::optional<Model> complete_model(const fs::path& folder) {
  std::error_code ec;
  Model m;
  m.tag = lower(folder.filename().string());
  m.acoustic = folder / folder.filename();
  if (!fs::is_regular_file(m.acoustic / "mdef", ec)) return std::nullopt;
  // Tried in this order, so the first file type present wins.
  for (const char* name : {".lm.bin", ".lm", ".lm.DMP"}) {
    fs::path candidate = folder / (folder.filename().string() + name);
    if (fs::is_regular_file(candidate, ec)) {
      m.language = candidate;
      break;
    }
  }
  if (m.language.empty()) return std::nullopt;
  // Prefer "<tag>.dict" or "...-<tag>.dict" over any other dictionary in the folder.
  std::vector<fs::path> dictionaries;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().extension() == ".dict" && entry.is_regular_file(ec)) dictionaries.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the fallback to the first dictionary repeatable.
  std::sort(dictionaries.begin(), dictionaries.end());
  for (const auto& d : dictionaries) {
    std::string stem = lower(d.stem().string());
    if (stem == m.tag || stem.ends_with("-" + m.tag)) {
      m.dictionary = d;
      break;
    }
  }
  if (m.dictionary.empty() && !dictionaries.empty()) m.dictionary = dictionaries.front();
  if (m.dictionary.empty()) return std::nullopt;
  return m;
}

std::vector<Model> installed() {
  std::vector<Model> out;
  std::error_code ec;
  // With the error code, a root that can't be opened yields an empty list.
  for (const auto& entry : fs::directory_iterator(root_slot(), ec)) {
    if (!entry.is_directory(ec)) continue;
    if (auto m = complete_model(entry.path())) out.push_back(std::move(*m));
  }
  // Sorted so that the same-language fallback is predictable: "en-au" takes "en-gb" before
  // "en-us".
  std::sort(out.begin(), out.end(), [](const Model& a, const Model& b) { return a.tag < b.tag; });
  return out;
}

}  // namespace

const fs::path& model_root() { return root_slot(); }
void set_model_root(fs::path root) { root_slot() = std::move(root); }

std::optional<Model> find_model(const std::string& locale) {
  std::string tag = lower(locale);
  if (tag.empty()) return std::nullopt;
  auto models = installed();
  for (auto& m : models)
    if (m.tag == tag) return m;
  std::string language = language_of(tag);
  for (auto& m : models)
    if (language_of(m.tag) == language) return m;
  return std::nullopt;
}

bool any_model() { return !installed().empty(); }

}  // namespace speech_engine
