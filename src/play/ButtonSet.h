// Groups of owner-drawn buttons with their images and subclassing.
#pragma once

#include "win32.h"
#include "graphics/TiledBitmap.h"

// One button of a group, in main window client coordinates.
struct ButtonInfo {
  HWND hWnd;
  UINT id;
  int x;
  int y;
  int width;
  int height;
};

// Button looks handed to CTiledButton::SetState.
enum {
  BUTTON_NORMAL = 0,
  BUTTON_HOVER = 1,
  BUTTON_PRESSED = 2,
  BUTTON_RELEASED = 3,
  BUTTON_USED = 4,
  BUTTON_RESET = 6
};

class CButtonSet {
 public:
  CButtonSet(int imageCount, int buttonCount);
  virtual ~CButtonSet();
  virtual void AttachSubclass() = 0;
  virtual void DetachSubclass() = 0;

  // Gives image i description i and loads it for the window.
  void LoadImages(const SpriteSheetInfo* descriptions, HWND window);
  // Creates the buttons of the table as owner-drawn children of the window.
  void CreateButtons(HWND window, ButtonInfo* table);
  // Detaches the subclassing and destroys the buttons.
  void DestroyButtons();
  void DrawButtonImage(HDC dc, int state, int imageIndex, POINT position = POINT{0, 0});

  int GetButtonCount() const { return m_nButtons; }
  HWND GetButton(int index) const;
  HWND FindButton(UINT id) const;
  CTiledButton* GetImage(int index);

 protected:
  CTiledButton* m_pImages;
  int m_nImages;
  int m_nButtons;
  ButtonInfo* m_pTable;
};

class CStartButtonSet : public CButtonSet {
 public:
  CStartButtonSet();
  ~CStartButtonSet() override;
  void AttachSubclass() override;
  void DetachSubclass() override;
};

class CMenuButtonSet : public CButtonSet {
 public:
  CMenuButtonSet();
  ~CMenuButtonSet() override;
  void AttachSubclass() override;
  void DetachSubclass() override;
};

class CSheetButtonSet : public CButtonSet {
 public:
  CSheetButtonSet();
  ~CSheetButtonSet() override;
  void AttachSubclass() override;
  void DetachSubclass() override;
};

class CStickerButtonSet : public CButtonSet {
 public:
  CStickerButtonSet();
  ~CStickerButtonSet() override;
  void AttachSubclass() override;
  void DetachSubclass() override;
};

extern CStartButtonSet g_StartButtons;
extern CMenuButtonSet g_MenuButtons;
extern CSheetButtonSet g_SheetButtons;
extern CStickerButtonSet g_StickerButtons;

// The button tables.
extern ButtonInfo g_StartButtonTable[1];
extern ButtonInfo g_MenuButtonTable[6];
extern ButtonInfo g_SheetButtonTable[8];
extern ButtonInfo g_StickerButtonTable[28];

// Makes the subclassed buttons draw through the current phase and keep the sheet hover of the
// playing screen (called at start).
void LinkButtonSubclasses();
