/*
 * Defines quorin_app::model() through the private detail() helper, so it returns 1.
 */
#include "quorin_app/model/model.hpp"
#include "detail.hpp"

int quorin_app::model() { return detail(); }
