#pragma once
// Whole-file writes that never leave half a file behind, and setting a rejected file aside.
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorin_app_glimra::persist {

// Writes `bytes` to a new temporary file in the target's folder, flushes it to disk and renames it
// over `path`; the parent folder is created first when missing. On failure the target is left as
// it was and the system's error text is returned. A symbolic link is followed: its target is
// replaced and the link stays.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// The whole file as bytes, none when it cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Renames the file to "<name>.bad-<UTC yyyymmddThhmmss>" beside it and returns the new path, or
// the system's error text.
std::expected<std::filesystem::path, std::string> keep_aside(const std::filesystem::path& path);

// "quorin · " + area + ": " + message on standard error.
void log_line(std::string_view area, std::string_view message);

// A path as its quoted debug text ("\"/home/ana/x.json\"").
std::string quoted(const std::filesystem::path& path);

}  // namespace quorin_app_glimra::persist
