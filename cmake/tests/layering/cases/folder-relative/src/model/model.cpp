/*
 * Defines model() as the value of view(), which it reaches through a relative include one
 * directory up.
 */
#include "../view/view.hpp"

int model() { return view(); }
