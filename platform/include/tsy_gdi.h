// The layer's gdi declarations, as the system names them.
#pragma once

#include "tsy_base.h"
