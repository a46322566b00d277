#pragma once
// The shared configuration's look as a toolkit theme: the variant word picks one of the five
// canonical themes (any ASCII case), else the fallback stays; the accent word, compared exactly,
// then sets both colours of the accent pair.
#include "glimra_theme/theme.hpp"
#include "vuxo_config/config.hpp"

namespace vuxo_config_glimra {

glimra_theme::Theme theme_from_vuxo(const vuxo_config::VuxoConfig& config, glimra_theme::Theme fallback);

}  // namespace vuxo_config_glimra
