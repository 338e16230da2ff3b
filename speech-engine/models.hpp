#pragma once
// The installed speech models: one folder per language tag under the model root, holding the
// acoustic model (a folder of the same name), a language model (<tag>.lm.bin) and a
// pronunciation dictionary (*.dict).
#include <filesystem>
#include <optional>
#include <string>

namespace speech_engine {

struct Model {
  std::string tag;  // "en-us"
  std::filesystem::path acoustic, language, dictionary;
};

// Where the packages put them; tests point it elsewhere. Not thread-safe: set before use.
const std::filesystem::path& model_root();
void set_model_root(std::filesystem::path root);

// The model for a hyphenated language tag: the exact tag first, then any region of the same
// language ("en-GB" takes "en-us" when that is all there is). Case does not matter.
std::optional<Model> find_model(const std::string& locale);

// True when any complete model is installed.
bool any_model();

}  // namespace speech_engine
