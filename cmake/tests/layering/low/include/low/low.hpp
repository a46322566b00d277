/*
 * Declares low::one(), which quorin_mid::two() and several stub sources call.
 */
#pragma once
namespace low {
int one();
}
