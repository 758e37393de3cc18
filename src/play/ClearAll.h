// The clear-all command: after a Yes, every sticker leaves every page.
#pragma once

#include "win32.h"

// Asks and clears; returns the dialog's answer (BD_ANSWER_NO for No), 1 when nothing was asked.
INT_PTR ClearAllStickers(HWND window);
