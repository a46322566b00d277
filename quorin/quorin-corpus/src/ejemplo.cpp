/*
 * Keeps a built-in sample corpus as one raw string literal and returns it through corpus_ejemplo.
 * The text uses the notation that qobj::parse reads: one top-level record with an arquetipos list
 * and a pasajes list. Each archetype carries a weighted perfil map, and the combinacion strings
 * show the planet-in-sign, planet-in-house and aspect forms. The `qobj` delimiter lets the body
 * contain quotes and parentheses freely, and the parser skips its `//` header lines as comments.
 * The corpus tests parse this text and expect three archetypes and three passages in this order,
 * so any edit to the body must keep both.
 */
#include "quorin_corpus/corpus.hpp"

namespace quorin_corpus {

namespace {

// Shipped as a starting point: it parses at start-up so the panels have something to show, and
// its header tells the user how to write a corpus of their own.
constexpr std::string_view kEjemplo =
    R"qobj(// ---------------------------------------------------------------------------
// Corpus de interpretación: PLANTILLA.
//
// Copia este archivo a uno tuyo y reemplaza su contenido por tus propias
// fuentes. Lo que sigue sólo muestra la forma que debe tener.
//
// El corpus tiene dos secciones:
//   arquetipos: la ontología. Cada planeta, signo, casa o aspecto lleva un
//               perfil semántico: dimensiones con peso, con los nombres que
//               tú elijas (el programa no presupone ninguna).
//   pasajes:    la evidencia. Texto real, etiquetado con la combinación de
//               la carta de la que habla y con su fuente (cita y autor).
//
// Sintaxis de `combinacion`:
//   "mars·virgo" o "mars/virgo"   planeta en signo
//   "mars@c6"                     planeta en casa
//   "mars square saturn"          aspecto: tres palabras
//
// Los identificadores son palabras ASCII en minúsculas; los nombres
// compuestos usan "_", como "north_node". Los extremos de un aspecto se
// guardan ordenados: "saturn square mars" es la misma clave que
// "mars square saturn". En un pasaje, `perfil` y `dominio` son opcionales.
// ---------------------------------------------------------------------------
(
    arquetipos: [
        (
            nombre: "mars",
            tipo: planeta,
            perfil: { "accion": 0.9, "deseo": 0.7, "agresion": 0.5 },
        ),
        (
            nombre: "saturn",
            tipo: planeta,
            perfil: { "estructura": 0.9, "limite": 0.8, "miedo": 0.5 },
        ),
        (
            nombre: "virgo",
            tipo: signo,
            perfil: { "precision": 0.9, "servicio": 0.6, "ansiedad": 0.4 },
        ),
    ],
    pasajes: [
        (
            combinacion: "mars·virgo",
            texto: "La energía marciana se vuelve cirujana: actúa con método, corrige, perfecciona. El impulso ya no arrasa, disecciona.",
            fuente: "plantilla — reemplaza por tu cita y su autor",
        ),
        (
            combinacion: "mars@c6",
            texto: "El deseo se descarga en el trabajo cotidiano y en el cuidado del cuerpo. Riesgo de agotamiento por exceso de tarea.",
            fuente: "plantilla — reemplaza por tu cita y su autor",
        ),
        (
            combinacion: "mars square saturn",
            texto: "Acción y freno tironean a la vez. La frustración, con los años, forja una voluntad templada.",
            fuente: "plantilla — reemplaza por tu cita y su autor",
            dominio: Some(psiquico),
        ),
    ],
)
)qobj";

}  // namespace

// The view points at a constexpr literal with static storage, so it stays valid for the whole run
// and callers can parse it without copying.
std::string_view corpus_ejemplo() { return kEjemplo; }

}  // namespace quorin_corpus
