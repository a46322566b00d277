/*
 * Header-only view() that returns the constant 1.
 */
#pragma once
inline int view() { return 1; }
