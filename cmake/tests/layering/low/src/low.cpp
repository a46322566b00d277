/*
 * Defines low::one() to return 1, which quorin_mid::two() then adds one to.
 */
#include "low/low.hpp"

int low::one() { return 1; }
