#pragma once
#include <quorin_mid/mid.hpp>
