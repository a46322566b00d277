/*
 * Defines quorin_mid::two() as low::one() + 1, which yields 2.
 */
#include "quorin_mid/mid.hpp"

int quorin_mid::two() { return low::one() + 1; }
