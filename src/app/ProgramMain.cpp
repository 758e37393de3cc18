// The executable's own part: it keeps the program's entry function in the link,
// whichever order the linker sees the libraries in.
#include "win32.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

extern int(WINAPI* const g_pProgramEntry)(HINSTANCE, HINSTANCE, LPSTR, int);
int(WINAPI* const g_pProgramEntry)(HINSTANCE, HINSTANCE, LPSTR, int) = &WinMain;
