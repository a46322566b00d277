/*
 * Defines quorin_app::view() as model() + detail() + quorin_mid::two(), which is 1 + 1 + 2 = 4.
 */
#include "quorin_app/view/view.hpp"
#include <quorin_mid/mid.hpp>
#include "../model/detail.hpp"

int quorin_app::view() { return model() + detail() + quorin_mid::two(); }
