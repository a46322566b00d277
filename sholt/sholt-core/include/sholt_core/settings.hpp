#pragma once
// The shell configuration as a settings form: its schema, and the write-back of edited values.
// Config itself implements formik::Configurable (config.hpp); these serve one surface.
#include <cstddef>
#include <expected>
#include <string_view>

#include "formik/formik.hpp"
#include "sholt_core/config.hpp"

namespace sholt_core {

// The section of surface `index` ("surface0", titled "Superficie 1"); its fields follow the kind.
formik::Section surface_section(std::size_t index, const Surface& surface);

// Writes one field of a surface. A value of the wrong kind is ignored (success, nothing changes).
std::expected<void, formik::FormikError> apply_surface_field(Surface& surface, std::string_view field,
                                                             const formik::FieldValue& value);

}  // namespace sholt_core
