/*
 * Defines reaches() as the result of quorin_mid::two(), taken from the mid header.
 */
#include <quorin_mid/mid.hpp>

int reaches() { return quorin_mid::two(); }
