#pragma once
namespace quorin_app {
inline int detail() { return 1; }
}  // namespace quorin_app
