#pragma once
#include <string_view>

namespace vuxo_config::detail {

// Values under these keys are credentials: kept apart on saving and never quoted in errors.
inline bool is_secret_key(std::string_view k) {
  return k == "api_key" || k == "token" || k == "password" || k == "passphrase" || k == "secret";
}

}  // namespace vuxo_config::detail
