/*
 * Defines upward() as the result of quorin_mid::two(), taken from the angle-bracket mid header.
 */
#include <quorin_mid/mid.hpp>

int upward() { return quorin_mid::two(); }
