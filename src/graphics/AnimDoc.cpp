/*
 * Holds a page's background and sprites, switches pages and keeps their stickers in save files. A
 * page is built in a fixed order: the new background empties the sprite list, corner pieces come
 * from the table, then stickers from the save file. The page selector names both background and
 * save file, so it moves after the old page is saved and before the new one is loaded. The
 * document owns its sprites and picture, while the linked view may point to a sprite being
 * dragged.
 */
#include "graphics/AnimDoc.h"

#include <cstring>

#include "app/Assert.h"
#include "graphics/AnimView.h"
#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/PageFile.h"

// All four share one picture of 1 row and 4 columns; the column, 0 to 3, picks the corner's frame.
const CornerDescriptor g_CornerPieces[4] = {
    {1, 4, 0, 0, 0, 0, 1, "\\data005\\m0002.dat"},
    {1, 4, 0, 1, 836, 0, 2, "\\data005\\m0002.dat"},
    {1, 4, 0, 2, 0, 580, 3, "\\data005\\m0002.dat"},
    {1, 4, 0, 3, 836, 580, 4, "\\data005\\m0002.dat"},
};

CPageSelector g_PageSelector;
CAnimDoc g_AnimDoc;

const char* const PAGE_FILE_TAG = "TSYSTK05";

CAnimDocBase::CAnimDocBase() : m_pBackground(nullptr), m_pView(nullptr), m_nCreationCounter(0) {}

CAnimDocBase::~CAnimDocBase() {
  m_SpriteList.DeleteAll();
  delete m_pBackground;
}

void CAnimDocBase::Clear() {
  // The drag ends first, since the view would otherwise keep a pointer to a deleted sprite.
  PutBackDraggedSticker();
  m_SpriteList.DeleteAll();
  delete m_pBackground;
  m_pBackground = nullptr;
}

void CAnimDocBase::NewBlankBackground(HWND window) {
  m_SpriteList.SetView(m_pView);
  SetBackground(window, new CDIB(320, 240));
}

void CAnimDocBase::PutBackDraggedSticker() {
  // A linked view that shows another document keeps its drag.
  if (m_pView && m_pView->GetDocument() == this) m_pView->PutBackSticker();
}

void CAnimDocBase::SetView(CAnimView* view) {
  m_pView = view;
  m_SpriteList.SetView(view);
}

// Ownership passes even when this returns false for want of a view; a null picture is refused
// before anything changes.
bool CAnimDocBase::SetBackground(HWND window, CDIB* picture) {
  if (!picture) return false;
  PutBackDraggedSticker();
  m_SpriteList.DeleteAll();
  delete m_pBackground;
  m_pBackground = picture;
  if (!m_pView) {
    WriteLog("CAnimView not available in CAnimDocBase::SetBackground");
    return false;
  }
  return m_pView->NewBackground(window, picture);
}

bool CAnimDocBase::SetBackgroundFromFile(HWND window, const std::string& fileName) {
  CDIB* picture = new CDIB(32, 32);
  if (!picture->Load(fileName)) {
    delete picture;
    return false;
  }
  return SetBackground(window, picture);
}

CSprite* CAnimDocBase::AddSticker(const std::string& fileName, int stickerNumber, POINT position) {
  CSprite* sprite = new CSprite(m_nCreationCounter++, stickerNumber, &position);
  if (!sprite->Load(fileName)) {
    delete sprite;
    return nullptr;
  }
  m_SpriteList.Insert(sprite);
  RECT r;
  sprite->GetRect(&r);
  sprite->Invalidate(r);
  return sprite;
}

void CAnimDocBase::AddFramedSprite(const CornerDescriptor& d) {
  CFramedSprite* sprite = new CFramedSprite(m_nCreationCounter++, 0);
  // The length is capped at 64, so a name that fills the array needs no ending zero.
  std::string name(d.fileName, strnlen(d.fileName, sizeof d.fileName));
  if (!sprite->Load(name)) {
    delete sprite;
    return;
  }
  sprite->SetColumns(d.columns);
  sprite->SetRows(d.rows);
  sprite->SetColumn(d.column);
  sprite->SetRow(d.row);
  sprite->MoveTo(d.x, d.y);
  sprite->ChangeDepth(d.depth);
  m_SpriteList.Insert(sprite);
  RECT r;
  sprite->GetRect(&r);
  sprite->Invalidate(r);
}

CAnimDoc::CAnimDoc() : m_hWindow(nullptr) {}

CAnimDoc::~CAnimDoc() {}

const char* CAnimDoc::CurrentBackgroundName() const { return g_PageBackgroundNames[g_PageSelector.GetPage()]; }

const char* CAnimDoc::CurrentSaveName() const { return g_PageSaveNames[g_PageSelector.GetPage()]; }

bool CAnimDoc::LoadPage(HWND window, const std::string& backgroundName, const CornerDescriptor* corners) {
  m_hWindow = window;
  SetBackgroundFromFile(window, backgroundName);
  // A new background empties the sprite list; sprites still there mean the old page is kept, and
  // adding its corners or saved stickers again would double them.
  if (!m_SpriteList.IsEmpty()) return false;
  if (corners)
    for (int i = 0; i < 4; ++i) AddFramedSprite(corners[i]);
  return true;
}

void CAnimDoc::ChangePage(int direction) {
  // A sticker in hand is on no page: it goes back before the page is saved or replaced.
  PutBackDraggedSticker();
  SavePage();
  const int shown = g_PageSelector.GetPage();
  // With two pages both directions reach the other one: from page 0, NextPage gives 1 and PrevPage
  // wraps -1 to 1.
  if (direction == 1)
    g_PageSelector.NextPage();
  else if (direction == 0)
    g_PageSelector.PrevPage();
  if (!LoadPage(m_hWindow, CurrentBackgroundName(), g_CornerPieces)) {
    // The old page is still on display, so the selector must name it again, or its stickers would
    // later be saved under the other page's name.
    g_PageSelector.SetPage(shown);
    return;
  }
  LoadSavedPage();
}

bool CAnimDoc::SavePage() {
  std::string path;
  CFileManager::MakePath(path, CurrentSaveName());
  return WriteSprites(path);
}

void CAnimDoc::LoadSavedPage() {
  WriteLog("%s", CurrentSaveName());
  std::string path;
  CFileManager::MakePath(path, CurrentSaveName());
  ReadSprites(path);
}

bool CAnimDoc::WriteSprites(const std::string& path) {
  // A dragged sticker is already in the list but not yet on the page. After EndDrag nothing is in
  // hand, so a sticker just dropped is written.
  const CSprite* inHand = m_pView && m_pView->GetDocument() == this ? m_pView->GetCapturedSprite() : nullptr;
  std::vector<PageRecord> records;
  // Walks the list in the order Render draws it, bottom sprite first.
  for (CSprite* s = m_SpriteList.Last(); s; s = m_SpriteList.Prev())
    if (s->GetDepth() >= SPRITE_DEFAULT_DEPTH && s != inHand)
      records.push_back(PageRecord{s->GetStickerNumber(), s->GetX(), s->GetY(), s->GetDepth(), s->IsFlipped() ? 1 : 0});
  return WritePageFile(path, records);
}

bool CAnimDoc::ReadSprites(const std::string& path) {
  const PageFileContent content = ReadPageFile(path);
  // A problem is logged but does not stop the loading: records that were read still give stickers.
  if (!content.problem.empty()) WriteLog("%s", content.problem.c_str());
  for (const PageRecord& r : content.records) {
    // A sticker number outside the table has no picture: that record gives no sticker.
    if (r.number < 0 || r.number >= NUMBEROFSTICKERGRAPHICS) continue;
    CSprite* sprite = AddSticker(g_StickerPictureNames[r.number], r.number, POINT{r.x, r.y});
    if (sprite) sprite->SetFlip(r.flipped != 0);
  }
  return content.state == PageFileState::Read;
}
