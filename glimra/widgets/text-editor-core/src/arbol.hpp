#pragma once

// The parse-tree path's parser construction, reachable by the tests.

#include <tree_sitter/api.h>

#include "glimra_widget_text_editor_core/highlight.hpp"

extern "C" const TSLanguage* tree_sitter_rust(void);
extern "C" const TSLanguage* tree_sitter_python(void);

namespace glimra_widget_text_editor_core::highlight {

// A parser set to the language's grammar; null for languages without one or a refused grammar.
TSParser* make_ts_parser(Language language);

// Whether this thread caches a tree for (language, document).
bool tree_cached(Language language, DocumentId document);

}  // namespace glimra_widget_text_editor_core::highlight
