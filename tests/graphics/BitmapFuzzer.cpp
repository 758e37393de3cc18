// Both bitmap readers on any bytes; whatever they accept is then addressed and drawn.
#include <cstdint>

#include "MemoryFile.h"
#include "graphics/DIB.h"
#include "graphics/DIBSection.h"

// Feeds the same bytes to two bitmap readers, each through a MemoryFile of its own. A picture that
// loads is read at its last pixel and blitted, plain and mirrored, onto a small page; a section
// that loads is drawn on the screen.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    MemoryFile file(data, size);
    CDIB dib(4, 4);
    if (dib.Load(file)) {
      COLORREF c;
      dib.GetPixel(dib.GetWidth() - 1, dib.GetHeight() - 1, c);
      CDIB page(64, 64);
      // Starting at -3 puts the first three rows and columns off the page, and a picture over 67
      // pixels wide or high also passes the far edge, so both ends need clipping.
      dib.Blit(&page, -3, -3, dib.GetWidth(), dib.GetHeight(), 0, 0, 0x00FF00FF);
      dib.BlitMirrored(&page, 5, 5, dib.GetWidth(), dib.GetHeight(), 0, 0, 0x00FF00FF);
    }
  }
  {
    MemoryFile file(data, size);
    CDIBSection section;
    if (section.ReadSection(file, nullptr)) {
      HDC screen = GetDC(nullptr);
      section.Draw(screen, POINT{1000, 700}, nullptr);
      ReleaseDC(nullptr, screen);
    }
  }
  return 0;
}
