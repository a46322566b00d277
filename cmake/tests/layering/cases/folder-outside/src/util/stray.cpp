#include "folder_outside/model/model.hpp"
