// Weak, empty coverage hooks for the executables of an instrumented build (the fuzz preset)
// that are not fuzz targets: the driver's own hooks take their place in the fuzz targets. The
// sanitizer runtime already has weak versions of the integer comparison hooks.
#include <cstdint>

extern "C" {
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_pc() {}
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
__attribute__((weak, no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}
}
