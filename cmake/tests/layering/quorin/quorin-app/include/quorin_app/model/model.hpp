/*
 * Declares quorin_app::model(), which is defined in src/model/model.cpp and called by view().
 */
#pragma once
namespace quorin_app {
int model();
}
