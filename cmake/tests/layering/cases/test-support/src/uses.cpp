#include <support/support.hpp>
