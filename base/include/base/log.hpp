#pragma once
#include <string_view>

namespace base {

// Writes one line to standard error. A failed write (closed or broken pipe) is ignored:
// diagnostics must never take the program down.
void eprintln(std::string_view line);

// Prints the message to standard error and ends the process abnormally. For caller errors
// that the interfaces define as fatal (an index outside a fixed-size vector, a failed check).
[[noreturn]] void fatal(std::string_view message);

}  // namespace base
