/*
 * Creates, draws and looks up groups of owner-drawn buttons. A group owns its images but only
 * points to a table of buttons, whose entries hold the window handles once CreateButtons has run.
 * AttachSubclass comes after that, and DestroyButtons detaches before it destroys. Images and
 * buttons are counted apart, because a group can show more images than it has buttons.
 */
#include "play/ButtonSet.h"

#include "play/GamePhase.h"
#include "play/PlayingPhase.h"
#include "ui/Subclass.h"

// The subclass objects come first so that the groups, which detach them, go first at exit.
StickerButtonSubclass g_StickerButtonSubclass[STICKER_BUTTON_COUNT];
SheetButtonSubclass g_SheetButtonSubclass[SHEET_BUTTON_COUNT];
MenuButtonSubclass g_MenuButtonSubclass[MENU_BUTTON_COUNT];
StartButtonSubclass g_StartButtonSubclass[START_BUTTON_COUNT];

// After the handle, each row holds the id, x, y, width and height. Within a group the ids rise by
// one from row to row, and the drawing code subtracts the group's first id to get an image index,
// so the order of the rows matters.
ButtonInfo g_StartButtonTable[1] = {{NULL, 1000, 450, 538, 124, 50}};

ButtonInfo g_MenuButtonTable[6] = {
    {NULL, 1001, 13, 20, 128, 50}, {NULL, 1002, 885, 15, 64, 60},  {NULL, 1003, 417, 11, 190, 34},
    {NULL, 1004, 951, 15, 64, 60}, {NULL, 1005, 350, 694, 64, 60}, {NULL, 1006, 609, 694, 64, 60},
};

ButtonInfo g_SheetButtonTable[8] = {
    {NULL, 1007, 150, 9, 60, 65}, {NULL, 1008, 215, 9, 60, 65}, {NULL, 1009, 280, 9, 60, 65},
    {NULL, 1010, 345, 9, 60, 65}, {NULL, 1011, 619, 9, 60, 65}, {NULL, 1012, 684, 9, 60, 65},
    {NULL, 1013, 749, 9, 60, 65}, {NULL, 1014, 814, 9, 60, 65},
};

// A ring around the page window, which covers x 90 to 934 and y 90 to 678. Buttons are 60 wide and
// high and stand 65 apart (109, 174, 239), which leaves a gap of 5. The break in the bottom row, x
// 335 to 689, holds menu buttons 1005 and 1006.
ButtonInfo g_StickerButtonTable[28] = {
    // left column, top to bottom
    {NULL, 1015, 15, 109, 60, 60},
    {NULL, 1016, 15, 174, 60, 60},
    {NULL, 1017, 15, 239, 60, 60},
    {NULL, 1018, 15, 304, 60, 60},
    {NULL, 1019, 15, 369, 60, 60},
    {NULL, 1020, 15, 434, 60, 60},
    {NULL, 1021, 15, 499, 60, 60},
    {NULL, 1022, 15, 564, 60, 60},
    {NULL, 1023, 15, 629, 60, 60},
    // bottom row, left part
    {NULL, 1024, 15, 694, 60, 60},
    {NULL, 1025, 80, 694, 60, 60},
    {NULL, 1026, 145, 694, 60, 60},
    {NULL, 1027, 210, 694, 60, 60},
    {NULL, 1028, 275, 694, 60, 60},
    // bottom row, right part
    {NULL, 1029, 689, 694, 60, 60},
    {NULL, 1030, 754, 694, 60, 60},
    {NULL, 1031, 819, 694, 60, 60},
    {NULL, 1032, 884, 694, 60, 60},
    {NULL, 1033, 949, 694, 60, 60},
    // right column, bottom to top
    {NULL, 1034, 949, 629, 60, 60},
    {NULL, 1035, 949, 564, 60, 60},
    {NULL, 1036, 949, 499, 60, 60},
    {NULL, 1037, 949, 434, 60, 60},
    {NULL, 1038, 949, 369, 60, 60},
    {NULL, 1039, 949, 304, 60, 60},
    {NULL, 1040, 949, 239, 60, 60},
    {NULL, 1041, 949, 174, 60, 60},
    {NULL, 1042, 949, 109, 60, 60},
};

CStartButtonSet g_StartButtons;
CMenuButtonSet g_MenuButtons;
CSheetButtonSet g_SheetButtons;
CStickerButtonSet g_StickerButtons;

// The phase is looked up at each draw, so a change of screen needs no new link; before the main
// window exists it is null and nothing is drawn.
void LinkButtonSubclasses() {
  SetSubclassLinks({
      [](DRAWITEMSTRUCT* item, UINT id, int state) {
        if (g_pCurrentPhase) g_pCurrentPhase->DrawStickerButton(item, id, state);
      },
      [](int hover) { PlayingPhase.SetSheetHover(hover); },
  });
}

// The table stays null until CreateButtons has run, and the lookups test for that.
CButtonSet::CButtonSet(int imageCount, int buttonCount)
    : m_pImages(new CTiledButton[imageCount]), m_nImages(imageCount), m_nButtons(buttonCount), m_pTable(nullptr) {}

// The subclassing is detached in the derived destructors: by the time this one runs,
// DetachSubclass is pure virtual again and cannot be called.
CButtonSet::~CButtonSet() { delete[] m_pImages; }

// Needs one description for each image of the group, not for each button; each image is handed the
// address of its own entry.
void CButtonSet::LoadImages(const SpriteSheetInfo* descriptions, HWND window) {
  for (int i = 0; i < m_nImages; ++i) {
    m_pImages[i].SetInfo(&descriptions[i]);
    m_pImages[i].LoadSection(window);
  }
}

void CButtonSet::CreateButtons(HWND window, ButtonInfo* table) {
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(window, GWLP_HINSTANCE));
  for (int i = 0; i < m_nButtons; ++i) {
    ButtonInfo& entry = table[i];
    // For a child window the menu argument carries the control id, which later arrives with its
    // commands and draw requests.
    entry.hWnd =
        CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, entry.x, entry.y, entry.width,
                        entry.height, window, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(entry.id)), instance, NULL);
  }
  // Set last: until here GetButton and FindButton answer NULL, and AttachSubclass would do
  // nothing.
  m_pTable = table;
}

// The handles are cleared but the table is kept, so a second call destroys nothing and lookups
// then give NULL.
void CButtonSet::DestroyButtons() {
  if (!m_pTable) return;
  DetachSubclass();
  for (int i = 0; i < m_nButtons; ++i) {
    if (m_pTable[i].hWnd) {
      DestroyWindow(m_pTable[i].hWnd);
      m_pTable[i].hWnd = NULL;
    }
  }
}

void CButtonSet::DrawButtonImage(HDC dc, int state, int imageIndex, POINT position) {
  // Callers pass an id minus the group's first id; a foreign id gives an index outside the images,
  // such as -1, and draws nothing.
  if (imageIndex < 0 || imageIndex >= m_nImages) return;
  m_pImages[imageIndex].SetState(dc, state, position);
}

HWND CButtonSet::GetButton(int index) const {
  if (!m_pTable || index < 0 || index >= m_nButtons) return NULL;
  return m_pTable[index].hWnd;
}

// NULL also when the button's window could not be created, so callers must test the result.
HWND CButtonSet::FindButton(UINT id) const {
  if (!m_pTable) return NULL;
  for (int i = 0; i < m_nButtons; ++i)
    if (m_pTable[i].id == id) return m_pTable[i].hWnd;
  return NULL;
}

CTiledButton* CButtonSet::GetImage(int index) { return index >= 0 && index < m_nImages ? &m_pImages[index] : nullptr; }

// The classes differ only in their counts and their subclass array. Attaching needs the handles in
// the table; detaching does not use the table, so it can also run for a group whose buttons were
// never created.
#define BUTTON_SET_IMPL(Class, images, buttons, subclass)                                    \
  Class::Class() : CButtonSet(images, buttons) {}                                            \
  Class::~Class() { DetachSubclass(); }                                                      \
  void Class::AttachSubclass() {                                                             \
    for (int i = 0; i < m_nButtons && m_pTable; ++i) subclass[i].Subclass(m_pTable[i].hWnd); \
  }                                                                                          \
  void Class::DetachSubclass() {                                                             \
    for (int i = 0; i < m_nButtons; ++i) subclass[i].Subclass(NULL);                         \
  }

// The sticker group has 224 images for 28 buttons, enough for 8 sheets of 28: changing the sheet
// changes the images drawn, not the windows.
BUTTON_SET_IMPL(CStartButtonSet, 1, START_BUTTON_COUNT, g_StartButtonSubclass)
BUTTON_SET_IMPL(CMenuButtonSet, 6, MENU_BUTTON_COUNT, g_MenuButtonSubclass)
BUTTON_SET_IMPL(CSheetButtonSet, 8, SHEET_BUTTON_COUNT, g_SheetButtonSubclass)
BUTTON_SET_IMPL(CStickerButtonSet, 224, STICKER_BUTTON_COUNT, g_StickerButtonSubclass)

#undef BUTTON_SET_IMPL
