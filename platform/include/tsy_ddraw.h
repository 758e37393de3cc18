// The layer's ddraw declarations, as the system names them.
#pragma once

#include "tsy_base.h"
