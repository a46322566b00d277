#pragma once
namespace quorin_app { inline int detail() { return 1; } }
