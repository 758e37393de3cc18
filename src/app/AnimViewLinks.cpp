// The program's page view, linked to the playing screen, the cursor, the sounds and the counter.
#include "app/AnimViewLinks.h"

#include "app/Cursor.h"
#include "audio/SoundEffect.h"
#include "graphics/AnimView.h"
#include "graphics/TiledBitmap.h"
#include "play/ChildWindow.h"
#include "play/PlayingPhase.h"
#include "play/StickerOverPosition.h"

namespace {

// The entries are matched to the members of CAnimViewLinks by position, so two with the same
// signature, such as the last two that return a window, could be swapped without a compile error.
// The lambdas capture nothing and read the globals when called; the table can therefore exist
// before g_pPageWindow is set, and those two give null until it is.
const CAnimViewLinks kProgramLinks = {
    []() -> StickerOverPosition* { return new StickerOverPosition(); },
    [](const StickerOverPosition* checker) { return checker->IsValid(); },
    [](StickerOverPosition* checker) { return checker->IsOverPosition(); },
    [](StickerOverPosition* checker) { delete checker; },
    [](HWND window, int index) { SoundEffect sound(window, index); },
    []() { PlayingPhase.ReleaseStickerButton(); },
    [](int mode) { g_Cursor.SetCursorMode(mode); },
    []() { return g_Cursor.GetCursorMode(); },
    []() { return g_Cursor.GetArrow(); },
    []() -> HWND { return g_pPageWindow ? GetParent(g_pPageWindow->getHWnd()) : nullptr; },
    []() -> HWND { return g_pPageWindow ? g_pPageWindow->getHWnd() : nullptr; },
    [](HDC dc) { DrawStickersLeft(dc); },
};

}  // namespace

void LinkAnimView() { g_AnimView.SetLinks(kProgramLinks); }
