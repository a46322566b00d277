// The built-in catalogues: their form, the ids and texts the program looks up in each locale,
// and the placeables of every Quechua text against its Spanish source.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "vocet_localize/catalogs.hpp"
#include "vocet_localize/fluent.hpp"
#include "vocet_localize/localize.hpp"

namespace vl = vocet_localize;

namespace {

// One expected entry per message id: the exact text it must format to in es-PE and in en-US, with
// each variable written back as "{ $name }". No Quechua text is kept here, so the qu-PE catalogue
// is checked only for presence and for its placeables.
struct Row {
  const char* id;
  const char* es;
  const char* en;
  bool looked_up;  // one of the 77 ids the program itself looks up
};

// Generic ids and every id of the program's own section, with their es-PE and en-US texts.
const Row kRows[] = {
    {"quorin-about", "Acerca de quorin", "About quorin", true},
    {"quorin-analysis", "Análisis", "Analysis", true},
    {"quorin-angles", "Ángulos", "Angles", true},
    {"quorin-apply-to-birth", "Aplicar al nacimiento", "Apply to the birth", true},
    {"quorin-arc-year-key", "Clave arco↔año", "Arc↔year key", true},
    {"quorin-astronomy", "Astronomía", "Astronomy", true},
    {"quorin-bad-date", "Fecha inválida (usa AAAA-MM-DD)", "Invalid date (use YYYY-MM-DD)", true},
    {"quorin-bad-time", "Hora inválida (usa HH:MM)", "Invalid time (use HH:MM)", true},
    {"quorin-chart-new", "Carta nueva", "New chart", true},
    {"quorin-chart-reloaded", "Carta recargada de disco", "Chart reloaded from disk", true},
    {"quorin-chart-today", "Carta de hoy", "Today's chart", true},
    {"quorin-clear-selection", "Quitar selección", "Clear the selection", true},
    {"quorin-contact-needs-name", "El contacto necesita un nombre", "The contact needs a name", true},
    {"quorin-coord-labels", "Etiquetas de coordenadas", "Coordinate labels", true},
    {"quorin-cut-pick-group", "Cortado — elige un grupo destino y pega", "Cut — pick a target group and paste", true},
    {"quorin-cut-select-group", "Cortado — selecciona un grupo destino y pega", "Cut — select a target group and paste",
     true},
    {"quorin-data-tree", "Árbol de datos", "Data tree", true},
    {"quorin-delete-chart", "Eliminar carta", "Delete the chart", true},
    {"quorin-delete-contact", "Eliminar contacto", "Delete the contact", true},
    {"quorin-delete-group", "Eliminar grupo", "Delete the group", true},
    {"quorin-delete-selection", "Eliminar selección", "Delete the selection", true},
    {"quorin-dup-pick", "Duplicar: selecciona una carta o un contacto", "Duplicate: select a chart or a contact", true},
    {"quorin-enable-fixed-stars", "Activa la capa «Estrellas fijas» (menú Capas).",
     "Turn on the «Fixed stars» layer (Layers menu).", true},
    {"quorin-enable-lots", "Activa la capa «Lotes» (menú Capas).", "Turn on the «Lots» layer (Layers menu).", true},
    {"quorin-enable-midpoints", "Activa la capa «Puntos medios» (menú Capas).",
     "Turn on the «Midpoints» layer (Layers menu).", true},
    {"quorin-enable-uranian", "Activa la capa «Uraniano» (menú Capas) para ver los grupos del dial de 90°.",
     "Turn on the «Uranian» layer (Layers menu) to see the 90° dial's groups.", true},
    {"quorin-ephemerides", "Efemérides", "Ephemerides", true},
    {"quorin-example-opened", "Carta de ejemplo abierta", "The example chart is open", true},
    {"quorin-harmonic", "Armónico", "Harmonic", true},
    {"quorin-demo-title", "Carta de muestra (Lima)", "Sample chart (Lima)", true},
    {"quorin-mosaic", "mosaico", "mosaic", true},
    {"quorin-my-location", "Mi ubicación", "My location", true},
    {"quorin-nadir", "Nadir (hemisferio bajo el horizonte)", "Nadir (hemisphere below the horizon)", true},
    {"quorin-new-chart", "Nueva carta", "New chart", true},
    {"quorin-new-chart-example", "Nueva carta (ejemplo)", "New chart (example)", true},
    {"quorin-new-contact", "Nuevo contacto", "New contact", true},
    {"quorin-new-group", "Grupo nuevo", "New group", true},
    {"quorin-new-group-item", "Nuevo grupo", "New group", true},
    {"quorin-new-subgroup", "Nuevo subgrupo", "New subgroup", true},
    {"quorin-no-filechooser", "quorin: no se pudo lanzar zandor-filechooser",
     "quorin: could not launch zandor-filechooser", true},
    {"quorin-no-place", "(sin lugar)", "(no place)", true},
    {"quorin-no-root-layout", "sin layout de raíz", "no root layout", true},
    {"quorin-paste-bad-target", "Pegar: destino inválido", "Paste: invalid target", true},
    {"quorin-paste-here", "Pegar aquí", "Paste here", true},
    {"quorin-paste-no-move", "Pegar: las cartas no se mueven entre contactos",
     "Paste: charts do not move between contacts", true},
    {"quorin-paste-nothing", "Pegar: nada cortado", "Paste: nothing was cut", true},
    {"quorin-paste-pick-group", "Pegar: elige un grupo destino (o deselecciona para la raíz)",
     "Paste: pick a target group (or deselect for the root)", true},
    {"quorin-pick-city", "Elige una ciudad o teclea lat/lon válidas", "Pick a city or type valid lat/lon", true},
    {"quorin-pick-contact", "Nueva carta: elige o nombra un contacto", "New chart: pick or name a contact", true},
    {"quorin-pick-group-export", "Selecciona un grupo para exportar", "Select a group to export", true},
    {"quorin-print", "Impresión", "Printing", true},
    {"quorin-radix-asc", "Rádix ascensional (SistemaRQ)", "Ascensional radix (SistemaRQ)", true},
    {"quorin-rect-needs-event", "Rectificador: carga al menos un evento (edad)",
     "Rectifier: load at least one event (age)", true},
    {"quorin-rect-needs-sweep", "Rectificador: corre primero el barrido", "Rectifier: run the sweep first", true},
    {"quorin-reload-chart", "Recargar carta desde disco", "Reload the chart from disk", true},
    {"quorin-reload-from-disk", "Recargar desde disco", "Reload from disk", true},
    {"quorin-remove-from-body", "Quitar selección del cuerpo", "Remove the selection from the body", true},
    {"quorin-rotation", "Rotación", "Rotation", true},
    {"quorin-save-pick", "Guardar: selecciona una carta (sobrescribe) o un contacto (crea)",
     "Save: select a chart (overwrites) or a contact (creates)", true},
    {"quorin-save-to-library", "Guardar carta en biblioteca", "Save the chart to the library", true},
    {"quorin-see-nadir", "Ver nadir ↓", "See the nadir ↓", true},
    {"quorin-see-triggers", "ver triggers", "see triggers", true},
    {"quorin-see-zenith", "Ver cénit ↑", "See the zenith ↑", true},
    {"quorin-sky-computing", "Cielo del observador — calculando…", "Observer's sky — computing…", true},
    {"quorin-empty", "(vacío)", "(empty)", true},
    {"quorin-sun-below-horizon", "Sol bajo el horizonte — sin sombra", "Sun below the horizon — no shadow", true},
    {"quorin-tabs", "pestañas", "tabs", true},
    {"quorin-tide-equilibrium-note", "MVP: fuerza generadora, sin respuesta hidrodinámica de la cuenca.",
     "MVP: generating force, without the basin's hydrodynamic response.", true},
    {"quorin-tile-carta", "carta", "chart", true},
    {"quorin-astrocarto-leyenda", "MC sólido · IC punteado · Asc/Desc curvas · • lugar natal",
     "MC solid · IC dashed · Asc/Desc curves · • natal place", true},
    {"quorin-corpus-header", "{ $pasajes } pasajes · { $huecos } huecos · { $total } combinaciones",
     "{ $pasajes } passages · { $huecos } gaps · { $total } combos", true},
    {"quorin-corpus-vacio", "(sin pasajes — escribí el corpus en quorin-corpus/ejemplo.ron)",
     "(no passages — write your corpus in quorin-corpus/ejemplo.ron)", true},
    {"quorin-tools-panel", "Panel de herramientas", "Tools panel", true},
    {"quorin-tree", "ÁRBOL", "TREE", true},
    {"quorin-use-now", "Usar instante actual (ahora)", "Use the current instant (now)", true},
    {"quorin-where-am-i", "¿Dónde estoy?", "Where am I?", true},
    {"quorin-zenith", "Cénit (cielo visible)", "Zenith (visible sky)", true},
    {"quorin-btn-save-transit", "💾 Guardar tránsito como carta libre", "💾 Save transit as free chart", false},
    {"quorin-btn-save-progressed", "💾 Guardar progresada como carta libre", "💾 Save progressed as free chart", false},
    {"quorin-btn-save-return", "💾 Guardar retorno como carta libre", "💾 Save return as free chart", false},
    {"quorin-header", "quorin · { $title } · Asc { $asc }° · MC { $mc }°",
     "quorin · { $title } · Asc { $asc }° · MC { $mc }°", false},
    {"quorin-demo-subtitle", "computada por quorin-engine (VSOP2013)", "computed by quorin-engine (VSOP2013)", false},
    {"quorin-status", "{ $ms } ms · { $layers } capas · { $overlays } overlays · { $aspects } aspectos",
     "{ $ms } ms · { $layers } layers · { $overlays } overlays · { $aspects } aspects", false},
    {"quorin-status-error", "error: { $err }", "error: { $err }", false},
    {"quorin-overlay-transit", "tránsito", "transit", false},
    {"quorin-overlay-progression", "progresión", "progression", false},
    {"quorin-overlay-solar-arc", "arco solar", "solar arc", false},
    {"quorin-overlay-uranian", "uraniano", "uranian", false},
    {"quorin-overlay-lots", "lotes", "lots", false},
    {"quorin-overlay-fixed-stars", "est. fijas", "fixed stars", false},
    {"quorin-overlay-midpoints", "puntos medios", "midpoints", false},
    {"quorin-harmonic-label", "armónico", "harmonic", false},
    {"quorin-tile-modulos", "módulos", "modules", false},
    {"quorin-tile-armonico", "armónico", "harmonic", false},
    {"quorin-tile-cuerpos", "cuerpos", "bodies", false},
    {"quorin-tile-aspectos", "aspectos", "aspects", false},
    {"quorin-tile-box-graph", "aspectarian", "aspectarian", false},
    {"quorin-tile-cualidades", "cualidades", "qualities", false},
    {"quorin-elementos", "elementos", "elements", false},
    {"quorin-modalidades", "modalidades", "modalities", false},
    {"quorin-polaridad", "polaridad", "polarity", false},
    {"quorin-elem-fuego", "fuego", "fire", false},
    {"quorin-elem-tierra", "tierra", "earth", false},
    {"quorin-elem-aire", "aire", "air", false},
    {"quorin-elem-agua", "agua", "water", false},
    {"quorin-mod-cardinal", "cardinal", "cardinal", false},
    {"quorin-mod-fijo", "fijo", "fixed", false},
    {"quorin-mod-mutable", "mutable", "mutable", false},
    {"quorin-pol-yang", "yang", "yang", false},
    {"quorin-pol-yin", "yin", "yin", false},
    {"quorin-tile-astrocarto", "astrocartografía", "astrocartography", false},
    {"quorin-tile-cartas", "cartas guardadas", "saved charts", false},
    {"quorin-cartas-duplicar", "+ duplicar la actual", "+ duplicate current", false},
    {"quorin-cartas-vacio", "(vacío — duplicá la actual o copiá JSONs al dir)",
     "(empty — duplicate current or drop JSONs in the dir)", false},
    {"quorin-tile-corpus", "corpus", "corpus", false},
    {"quorin-tile-lotes", "lotes", "lots", false},
    {"quorin-tile-estrellas-fijas", "estrellas fijas", "fixed stars", false},
    {"quorin-tile-puntos-medios", "puntos medios", "midpoints", false},
    {"quorin-tile-uraniano", "dial uraniano 90°", "uranian dial 90°", false},
    {"quorin-tile-cross-transit", "cross · tránsito", "cross · transit", false},
    {"quorin-tile-cross-progression", "cross · progresión", "cross · progression", false},
    {"quorin-tile-cross-solar-arc", "cross · arco solar", "cross · solar arc", false},
    {"save", "Guardar", "Save", false},
    {"load", "Cargar", "Load", false},
    {"open", "Abrir", "Open", false},
    {"close", "Cerrar", "Close", false},
    {"cancel", "Cancelar", "Cancel", false},
    {"confirm", "Aceptar", "OK", false},
    {"yes", "Sí", "Yes", false},
    {"no", "No", "No", false},
    {"delete", "Eliminar", "Delete", false},
    {"edit", "Editar", "Edit", false},
    {"new", "Nuevo", "New", false},
    {"play", "Reproducir", "Play", false},
    {"pause", "Pausar", "Pause", false},
    {"resume", "Reanudar", "Resume", false},
    {"stop", "Detener", "Stop", false},
    {"file", "Archivo", "File", false},
    {"view", "Vista", "View", false},
    {"help", "Ayuda", "Help", false},
    {"settings", "Configuración", "Settings", false},
    {"exit", "Salir", "Exit", false},
    {"search", "Buscar", "Search", false},
    {"language", "Idioma", "Language", false},
    {"undo", "Deshacer", "Undo", false},
    {"redo", "Rehacer", "Redo", false},
    {"cut", "Cortar", "Cut", false},
    {"copy", "Copiar", "Copy", false},
    {"paste", "Pegar", "Paste", false},
    {"select-all", "Seleccionar todo", "Select All", false},
    {"open-dots", "Abrir…", "Open…", false},
    {"save-as", "Guardar como…", "Save As…", false},
    {"close-tab", "Cerrar pestaña", "Close Tab", false},
    {"find-in-file", "Buscar en archivo", "Find in File", false},
    {"find-in-project", "Buscar en proyecto", "Find in Project", false},
    {"symbols", "Símbolos", "Symbols", false},
    {"goto-definition", "Ir a definición", "Go to Definition", false},
    {"terminal", "Terminal", "Terminal", false},
    {"command-palette", "Paleta de comandos", "Command Palette", false},
    {"minimap", "Minimapa", "Minimap", false},
    {"cycle-theme", "Cambiar tema", "Cycle Theme", false},
    {"editing", "Edición", "Editing", false},
    {"about", "Acerca de", "About", false},
    {"refresh", "Refrescar", "Refresh", false},
    {"reconnect", "Reconectar", "Reconnect", false},
    {"info", "Información", "Info", false},
    {"warning", "Advertencia", "Warning", false},
    {"error", "Error", "Error", false},
    {"success", "Listo", "Done", false},
    {"welcome-user", "Bienvenido, { $name }.", "Welcome, { $name }.", false},
    {"items-count", "{ $count } elementos.", "{ $count } items.", false},
};

// Declared ahead because the two overloads call each other: a pattern's placeables are
// expressions, and select variants inside an expression hold patterns again.
void collect_variables(const vl::Pattern& p, std::multiset<std::string>& out);

// Gathers every variable name reachable inside an expression, depth first. A multiset keeps
// repeats, so "{ $x } and { $x }" yields x twice, and a translation that drops one of the two uses
// no longer compares equal to its source.
void collect_variables(const vl::Expression& e, std::multiset<std::string>& out) {
  // Only variable references add a name. Message and term references are not followed, so
  // variables used inside a referenced message are not counted for the referring one.
  if (e.kind == vl::ExprKind::VariableReference) out.insert(e.value);
  // Positional arguments, named arguments and variant values are all searched, so a variable used
  // only as a function argument or only inside one variant is still found.
  for (const auto& sub : e.positional) collect_variables(sub, out);
  for (const auto& n : e.named) collect_variables(n.value, out);
  for (const auto& v : e.variants) collect_variables(v.value, out);
}

// Text elements carry no variables and are skipped. Only placeable elements are descended into.
void collect_variables(const vl::Pattern& p, std::multiset<std::string>& out) {
  for (const auto& el : p.elements)
    if (el.is_placeable()) collect_variables(*el.placeable, out);
}

// One loaded locale. `duplicates` holds the messages `add_resource` returned for ids defined more
// than once, and is empty when every id is unique.
struct Catalogue {
  std::unique_ptr<vl::FluentBundle> bundle;
  std::vector<std::string> duplicates;
};

// Finds the built-in catalogue for `locale`, parses it, requires it to be free of syntax errors,
// and returns a bundle built from it. An unknown locale records a test failure and returns a
// Catalogue whose bundle is empty.
Catalogue load(std::string_view locale) {
  for (const auto& c : vl::BUILTIN_CATALOGUES) {
    if (c.locale != locale) continue;
    vl::Resource r = vl::parse_resource(c.text);
    // gtest evaluates the streamed message only when the expectation fails, so `front()` is
    // reached only when the error list is non-empty.
    EXPECT_TRUE(r.errors.empty()) << locale << ": " << r.errors.front().display();
    // The locale string is parsed into a language identifier and dereferenced directly. The
    // bundle's plural rules follow from this identifier.
    Catalogue out{std::make_unique<vl::FluentBundle>(*vl::parse_language_identifier(locale)), {}};
    // Isolation is switched off so placeables are not wrapped in directional marks. With it on, "{
    // $count } elementos." would format with marks around the placeholder text and never equal the
    // plain strings in kRows.
    out.bundle->set_use_isolating(false);
    // The bundle keeps the first definition of a repeated id. The returned list is how
    // FormAndOrder detects such repeats.
    out.duplicates = out.bundle->add_resource(r);
    return out;
  }
  // Reached only when no entry of BUILTIN_CATALOGUES has this locale.
  ADD_FAILURE() << "no catalogue " << locale;
  return {};
}

// Returns an empty multiset both for an unknown id and for a message that has only attributes.
// Attributes are never searched, only the value pattern.
std::multiset<std::string> variables_of(const vl::FluentBundle& b, const char* id) {
  std::multiset<std::string> vars;
  if (const vl::Message* m = b.get_message(id); m && m->value) collect_variables(*m->value, vars);
  return vars;
}

// The text as written in the catalogue: each variable formatted back into "{ $name }".
std::string source_form(const vl::FluentBundle& b, const char* id) {
  // A missing id or a value-less message produces the "<missing id>" marker instead of text.
  // EveryIdInEveryLocale looks for that prefix in the qu-PE results.
  const vl::Message* m = b.get_message(id);
  if (!m || !m->value) return std::string("<missing ") + id + ">";
  vl::FluentArgs args;
  // Each variable is bound to the text of its own placeable, so formatting reproduces the source.
  // For "{ $count } elementos.", count is set to "{ $count }" and the result is "{ $count }
  // elementos.". A name that appears twice is simply set twice to the same value.
  for (const auto& v : variables_of(b, id)) args.set(v, vl::FluentValue::string("{ $" + v + " }"));
  // Resolver errors are collected and ignored. A wrong or missing part shows up as a mismatch in
  // the returned text instead.
  std::vector<vl::ResolverError> errors;
  return b.format_pattern(*m->value, &args, errors);
}

}  // namespace

// Checks the shape of the three catalogues. They must come in the order of BUILTIN_LOCALES and
// each start with its exact header line. They must contain no carriage returns, end without a
// final newline, and hold seven section headings and no repeated ids.
TEST(BuiltinCatalogues, FormAndOrder) {
  ASSERT_EQ(vl::BUILTIN_CATALOGUES.size(), 3u);
  // The full first line of each catalogue, newline included, so the header cannot run on into
  // other text on the same line.
  const char* headers[] = {"# vocet-localize — catálogo es-PE\n",
                           "# vocet-localize — qu-PE (Runasimi, variante sureña).\n",
                           "# vocet-localize — en-US catalog\n"};
  // Index i pairs each catalogue with both BUILTIN_LOCALES[i] and headers[i], so the expected
  // order is es-PE, qu-PE, en-US.
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& c = vl::BUILTIN_CATALOGUES[i];
    EXPECT_EQ(c.locale, vl::BUILTIN_LOCALES[i]);
    EXPECT_TRUE(c.text.starts_with(headers[i])) << c.locale;
    // No CR anywhere, which means the text uses LF line ends throughout.
    EXPECT_EQ(c.text.find('\r'), std::string_view::npos) << c.locale;
    EXPECT_NE(c.text.back(), '\n') << c.locale << ": no line break after the last line";
    std::size_t sections = 0;
    // Counts every occurrence of a newline followed by "# === ". After a match, `++p` moves one
    // byte past its start, so the next search cannot find the same match again. A heading on the
    // very first line would not be counted, but that line is the header.
    for (std::size_t p = 0; (p = c.text.find("\n# === ", p)) != std::string_view::npos; ++p) ++sections;
    EXPECT_EQ(sections, 7u) << c.locale;
    // Each catalogue is loaded again here. An empty duplicate list means no message or term id is
    // defined twice.
    EXPECT_TRUE(load(c.locale).duplicates.empty()) << c.locale;
  }
  // The overlay section heading is worded differently in each locale. Each catalogue is checked
  // for its own wording, with a newline on both sides so the heading must fill a whole line.
  EXPECT_NE(vl::BUILTIN_CATALOGUES[0].text.find("\n# === quorin (módulos overlay) ===\n"), std::string_view::npos);
  EXPECT_NE(vl::BUILTIN_CATALOGUES[1].text.find("\n# === quorin (overlay módulos) ===\n"), std::string_view::npos);
  EXPECT_NE(vl::BUILTIN_CATALOGUES[2].text.find("\n# === quorin (overlay modules) ===\n"), std::string_view::npos);
}

// Every id exists in all three catalogues, so switching the locale never shows an id.
TEST(BuiltinCatalogues, EveryIdInEveryLocale) {
  // All three bundles are loaded once and shared by every row below.
  auto es = load("es-PE"), qu = load("qu-PE"), en = load("en-US");
  std::size_t looked_up = 0;
  std::set<std::string> ids;
  for (const Row& r : kRows) {
    ids.insert(r.id);
    // The bool adds 1 for rows marked as looked up and 0 otherwise.
    looked_up += r.looked_up;
    // es-PE and en-US must match the expected text exactly, placeables included. Formatting goes
    // through source_form, so variables appear as "{ $name }".
    EXPECT_EQ(source_form(*es.bundle, r.id), r.es) << r.id;
    EXPECT_EQ(source_form(*en.bundle, r.id), r.en) << r.id;
    // Without a reference text for Quechua, the only checks are that the message exists, has a
    // value, and does not format to an empty string.
    std::string q = source_form(*qu.bundle, r.id);
    EXPECT_FALSE(q.empty()) << r.id;
    EXPECT_FALSE(q.starts_with("<missing")) << r.id;
  }
  // The set removes repeats, so an id listed twice in kRows would lower this count below 171 and
  // fail here.
  EXPECT_EQ(ids.size(), 171u);
  // 77 rows must carry looked_up = true. Flipping a flag or adding a looked-up row changes this
  // number.
  EXPECT_EQ(looked_up, 77u);
  // The catalogues hold nothing else.
  EXPECT_EQ(es.bundle->message_count(), ids.size());
  // Each catalogue holds exactly as many messages as kRows has ids, and every id was found above.
  // Together these mean no catalogue contains a message outside kRows.
  EXPECT_EQ(qu.bundle->message_count(), ids.size());
  EXPECT_EQ(en.bundle->message_count(), ids.size());
}

// A translation keeps exactly the placeables of its source.
TEST(BuiltinCatalogues, QuechuaKeepsEveryPlaceable) {
  // For each row, the Spanish variables are the reference. The Quechua and English values must use
  // the same names, each the same number of times.
  auto es = load("es-PE"), qu = load("qu-PE"), en = load("en-US");
  std::size_t with_args = 0;
  for (const Row& r : kRows) {
    auto vars = variables_of(*es.bundle, r.id);
    // Adds 1 for each Spanish text with at least one variable. The assertion below then pins how
    // many rows take arguments.
    with_args += !vars.empty();
    // Multiset equality ignores order but not count. A translation may move its placeables around,
    // but it may not drop, add or rename one.
    EXPECT_EQ(variables_of(*qu.bundle, r.id), vars) << r.id;
    EXPECT_EQ(variables_of(*en.bundle, r.id), vars) << r.id;
  }
  EXPECT_EQ(with_args, 6u);  // the six ids that take arguments
  // Checked against a fixed list instead of the Spanish text, so this stays a real check even if
  // the es-PE catalogue itself lost one of these variables.
  std::multiset<std::string> header{"pasajes", "huecos", "total"};
  EXPECT_EQ(variables_of(*qu.bundle, "quorin-corpus-header"), header);
}

// The two ids deliberately differ in Spanish word order, even though both read "New group" in
// English. Each is pinned to its own order.
TEST(BuiltinCatalogues, NewGroupWordOrder) {
  auto es = load("es-PE");
  EXPECT_EQ(source_form(*es.bundle, "quorin-new-group"), "Grupo nuevo");
  EXPECT_EQ(source_form(*es.bundle, "quorin-new-group-item"), "Nuevo grupo");
}
