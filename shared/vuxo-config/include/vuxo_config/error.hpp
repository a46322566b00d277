#pragma once
// The error of every fallible configuration operation.
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "base/json.hpp"

namespace vuxo_config {

class ConfigError {
 public:
  enum class Kind : std::uint8_t { NoConfigFolder, Io, Json, Watch };

  static ConfigError no_config_folder();
  // An operating-system failure; the text is the system's description with its number.
  static ConfigError io(std::error_code code);
  // A failure of our own with a fixed text and the kind it is filed under.
  static ConfigError io(std::errc kind, std::string text);
  static ConfigError json(base::json::Error error);
  static ConfigError watch(std::string text);

  Kind kind() const { return kind_; }
  // Io: the system error (or the kind of our own failure).
  std::error_code io_code() const { return code_; }
  // Json: the JSON error.
  const std::optional<base::json::Error>& json_error() const { return json_; }

  std::string display() const;

 private:
  explicit ConfigError(Kind k) : kind_(k) {}
  Kind kind_;
  std::error_code code_;
  std::string text_;
  std::optional<base::json::Error> json_;
};

}  // namespace vuxo_config
