/*
 * Includes headers from both low and quorin_mid, then defines undeclared() to return
 * quorin_mid::two().
 */
#include <low/low.hpp>
#include "quorin_mid/mid.hpp"

int undeclared() { return quorin_mid::two(); }
