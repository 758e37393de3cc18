/*
 * Holds the current screen and requests repaints of a whole window.
 */
#include "play/GamePhase.h"

GamePhase* g_pCurrentPhase = nullptr;

GamePhase::~GamePhase() {}

void InvalidateClient(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  InvalidateRect(window, &client, FALSE);
}
