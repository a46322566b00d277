/*
 * Builds ConfigError values through named factories, each of which fills only the fields its kind
 * uses, and renders them as text with one prefix per kind.
 */
#include "vuxo_config/error.hpp"

#include <fmt/core.h>

namespace vuxo_config {

ConfigError ConfigError::no_config_folder() { return ConfigError(Kind::NoConfigFolder); }

ConfigError ConfigError::io(std::error_code code) {
  ConfigError e(Kind::Io);
  e.code_ = code;
  // Example: for an error_code with value 2, the text is the system's message followed by " (os
  // error 2)".
  e.text_ = fmt::format("{} (os error {})", code.message(), code.value());
  return e;
}

ConfigError ConfigError::io(std::errc kind, std::string text) {
  ConfigError e(Kind::Io);
  // The kind is stored as a generic-category error_code, so io_code() compares equal to that
  // std::errc.
  e.code_ = std::make_error_code(kind);
  e.text_ = std::move(text);
  return e;
}

ConfigError ConfigError::json(base::json::Error error) {
  ConfigError e(Kind::Json);
  e.json_ = std::move(error);
  return e;
}

ConfigError ConfigError::watch(std::string text) {
  ConfigError e(Kind::Watch);
  e.text_ = std::move(text);
  return e;
}

std::string ConfigError::display() const {
  switch (kind_) {
    case Kind::NoConfigFolder: return "esta plataforma no ofrece carpetas de proyecto por usuario";
    case Kind::Io: return "io: " + text_;
    case Kind::Json: return "json: " + (json_ ? json_->display() : std::string());
    case Kind::Watch: return "inotify: " + text_;
  }
  // Reached only for a kind value outside the enumerators.
  return {};
}

}  // namespace vuxo_config
