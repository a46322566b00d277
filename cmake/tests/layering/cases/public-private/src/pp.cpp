#include "pp/pp.hpp"
