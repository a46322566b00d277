#pragma once
// The suite's external file chooser: a separate program that the user answers, started with a
// command line and read back from a small JSON answer file. `run` blocks until the chooser exits,
// so callers run it on a background thread.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorin_app_glimra::filechooser {

inline constexpr std::string_view kProgram = "zandor-filechooser";

enum class Mode : std::uint8_t { Save, Open };

// The chosen file, or none when the user cancelled or the chooser failed (a chooser that cannot
// be started writes one line on standard error).
std::optional<std::filesystem::path> run(Mode mode, const std::string& folder, const std::string& title,
                                         const std::optional<std::string>& current_name,
                                         const std::optional<std::string>& filter);
std::optional<std::filesystem::path> open_file(const std::string& folder, const std::string& title,
                                               const std::optional<std::string>& filter);
std::optional<std::filesystem::path> save_file(const std::string& folder, const std::string& title,
                                               const std::string& current_name,
                                               const std::optional<std::string>& filter);

// The arguments after the program's name, in the chooser's order.
std::vector<std::string> arguments(Mode mode, const std::string& folder, const std::string& title,
                                   const std::optional<std::string>& current_name,
                                   const std::optional<std::string>& filter, const std::string& out);

// The chooser beside the running executable when there is one, else the bare name for the
// program search.
std::string program();

// The path an answer names: "response" the integer 0 and the first string of "uris" a file URI.
std::optional<std::string> answer_path(std::string_view bytes);

// "file://" URI to path: an optional "localhost" host dropped, percent escapes decoded, invalid
// UTF-8 replaced by U+FFFD. None for any other scheme.
std::optional<std::string> uri_to_path(std::string_view uri);

}  // namespace quorin_app_glimra::filechooser
