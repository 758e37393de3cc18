// The executable's own part: it keeps the program's entry function in the link,
// whichever order the linker sees the libraries in.
#include "win32.h"

extern int(WINAPI* const g_pProgramEntry)(HINSTANCE, HINSTANCE, LPSTR, int);
int(WINAPI* const g_pProgramEntry)(HINSTANCE, HINSTANCE, LPSTR, int) = &WinMain;
