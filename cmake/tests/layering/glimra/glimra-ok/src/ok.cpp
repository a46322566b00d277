/*
 * Defines ok() as low::one(), reached through the low header.
 */
#include <low/low.hpp>

int ok() { return low::one(); }
