// The program's cursor: the arrow cursor and whether it is shown.
#pragma once

#include "win32.h"

// Cursor modes.
#define CURSOR_SHOWN 0
#define CURSOR_HIDDEN 2

class CCursor {
 public:
  CCursor();

  // 2 hides the cursor (once, however often it is asked), 0 shows it again.
  void SetCursorMode(int mode);
  int GetCursorMode() const { return m_nMode; }

  void SetArrow(HCURSOR arrow) { m_hArrow = arrow; }
  HCURSOR GetArrow() const { return m_hArrow; }

 private:
  HCURSOR m_hArrow;
  int m_nMode;
  int m_bHidden;
};

extern CCursor g_Cursor;
