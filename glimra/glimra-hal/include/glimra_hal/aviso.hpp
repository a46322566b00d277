#pragma once
// The toolkit's warning writer: one line on standard error, written whole under the stream's
// lock so lines of different threads never interleave. Once a write fails because the reader
// went away (a broken pipe), the writer stays silent for the rest of the run.
#include <atomic>
#include <string_view>

namespace glimra_hal::aviso {

extern std::atomic<bool> ENMUDECIDO;

void escribir(std::string_view message);
bool enmudecido();

}  // namespace glimra_hal::aviso
