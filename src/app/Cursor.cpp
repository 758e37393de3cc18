/*
 * Turns cursor modes into paired ShowCursor calls: the system counts them, so m_bHidden stops
 * repeated hides from adding up.
 */
#include "app/Cursor.h"

CCursor g_Cursor;

CCursor::CCursor() : m_hArrow(NULL), m_nMode(CURSOR_SHOWN), m_bHidden(0) {}

void CCursor::SetCursorMode(int mode) {
  if (mode == CURSOR_HIDDEN) {
    if (!m_bHidden) {
      ShowCursor(FALSE);
      m_bHidden = 1;
    }
  } else if (m_nMode == CURSOR_HIDDEN || m_bHidden) {
    if (m_bHidden) ShowCursor(TRUE);
    m_bHidden = 0;
  }
  m_nMode = mode;
}
