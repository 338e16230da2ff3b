#pragma once
// Whole-file writes that a crash cannot tear: the bytes go to a temporary file in the same
// folder, are flushed to disk, and the temporary file is renamed over the target.
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/result.hpp"

namespace platform {

// `mode` applies to a new file; an existing file keeps its permissions.
shell::Result<void> write_file_atomic(const std::filesystem::path& target, std::string_view bytes,
                                      unsigned mode = 0644);

// Reads a whole file; a missing file is an error whose text says so.
shell::Result<std::string> read_whole_file(const std::filesystem::path& path);

}  // namespace platform
