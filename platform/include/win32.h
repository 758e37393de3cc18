// The one header the program includes for the system's interfaces.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <windowsx.h>
#include <mmsystem.h>
#include <commdlg.h>
#include <ddraw.h>
#else
#include "tsy_base.h"
#include "tsy_kernel.h"
#include "tsy_gdi.h"
#include "tsy_user.h"
#include "tsy_winmm.h"
#include "tsy_commdlg.h"
#include "tsy_ddraw.h"
#endif
