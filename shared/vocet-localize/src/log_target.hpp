#pragma once

#include "base/log.hpp"

namespace vocet_localize {

// The log target of every warning this library emits.
inline constexpr base::log::Target kLogTarget{"vocet-localize", base::log::Unheard::Drop};

}  // namespace vocet_localize
