// The layer's winmm declarations, as the system names them.
#pragma once

#include "tsy_base.h"

// Milliseconds since the system started (wraps after 49.7 days); implemented by the kernel part.
DWORD WINAPI timeGetTime(void);
