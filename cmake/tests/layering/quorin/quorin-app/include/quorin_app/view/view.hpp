/*
 * Declares quorin_app::view(), and pulls in the model header that view() calls into.
 */
#pragma once
#include <quorin_app/model/model.hpp>
namespace quorin_app {
int view();
}
