// The layer's kernel declarations, as the system names them.
#pragma once

#include "tsy_base.h"
