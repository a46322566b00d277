/*
 * Maps each tool-panel enumerator to its Panel record through a fixed table of pointers to the
 * panels defined in their own files. The table's order must follow the enumerators' values, and a
 * compile-time check ties its length to the number of stored names.
 */
#include "quorin_app_glimra/panels/registry.hpp"

#include <array>

namespace quorin_app_glimra::panels {

// Defined in the panels' files.
extern const Panel kCarta, kAspectos, kAspectosTopo, kCuerpos, kCualidades, kUraniano, kBoxGraph, kLotes,
    kEstrellasFijas, kPuntosMedios, kCorpus, kDiagnostico, kCielo, kOrtoOcaso, kSundial, kMareas, kEclipses,
    kEfemerides, kRectificador, kConfiguracion;

namespace {

// Indexed by the enumerators' values.
constexpr std::array<const Panel*, 20> kPanels{
    &kCarta,   &kAspectos,       &kAspectosTopo, &kCuerpos,    &kCualidades,   &kUraniano,     &kBoxGraph,
    &kLotes,   &kEstrellasFijas, &kPuntosMedios, &kCorpus,     &kDiagnostico,  &kCielo,        &kOrtoOcaso,
    &kSundial, &kMareas,         &kEclipses,     &kEfemerides, &kRectificador, &kConfiguracion};
// An enumerator added without a table entry fails to compile here, but reordered entries still
// compile and pair values with the wrong panels.
static_assert(kPanels.size() == model::StoredNames<model::ToolPanel>::names.size());

}  // namespace

// p must hold one of the enumerators' values, because it indexes the table directly.
const Panel& panel(model::ToolPanel p) { return *kPanels[static_cast<std::size_t>(p)]; }

}  // namespace quorin_app_glimra::panels
