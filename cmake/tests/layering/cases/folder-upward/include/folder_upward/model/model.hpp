#pragma once
#include <folder_upward/view/view.hpp>
