#include "quorin_app/view/view.hpp"
