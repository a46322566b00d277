#include "quorin_app/view/view.hpp"
#include "../model/detail.hpp"
#include <quorin_mid/mid.hpp>

int quorin_app::view() { return model() + detail() + quorin_mid::two(); }
