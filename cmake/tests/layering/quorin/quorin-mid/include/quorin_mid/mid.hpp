/*
 * Declares quorin_mid::two(), and includes the low header that its definition calls.
 */
#pragma once
#include <low/low.hpp>
namespace quorin_mid {
int two();
}
