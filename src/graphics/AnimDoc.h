// The page document: background, stickers and corner pieces, page switching and the page save files.
#pragma once

#include <string>

#include "graphics/DIB.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteList.h"
#include "win32.h"

class CAnimView;

// One corner piece of the page: a frame of a framed picture at a place and depth.
struct CornerDescriptor {
  int32_t rows;
  int32_t columns;
  int32_t row;
  int32_t column;
  int32_t x;
  int32_t y;
  int32_t depth;
  char fileName[64];
};

// Top left, top right, bottom left, bottom right.
extern const CornerDescriptor g_CornerPieces[4];

// The page of the book shown: 0 or 1.
class CPageSelector {
 public:
  CPageSelector() : m_nPage(0) {}
  int GetPage() const { return m_nPage; }
  void NextPage() { m_nPage = m_nPage + 1 > 1 ? 0 : m_nPage + 1; }
  void PrevPage() { m_nPage = m_nPage - 1 < 0 ? 1 : m_nPage - 1; }
  void SetPage(int page) { m_nPage = page == 1 ? 1 : 0; }

 private:
  int m_nPage;
};

extern CPageSelector g_PageSelector;

// The tag and version of a page save file.
extern const char* const PAGE_FILE_TAG;
const int32_t PAGE_FILE_VERSION = 1280;

class CAnimDocBase {
 public:
  CAnimDocBase();
  virtual ~CAnimDocBase();
  // Deletes every sprite and the background.
  virtual void Clear();
  // A new 320 x 240 background.
  virtual void NewBlankBackground(HWND window);

  // The document owns the picture from then on; the view rebuilds its buffer.
  bool SetBackground(HWND window, CDIB* picture);
  bool SetBackgroundFromFile(HWND window, const std::string& fileName);
  // A sticker sprite on top of the page, or null when its picture cannot be loaded.
  CSprite* AddSticker(const std::string& fileName, int stickerNumber, POINT position);
  void AddFramedSprite(const CornerDescriptor& descriptor);

  // Links the view; the sprite list reports its dirty rectangles to it.
  void SetView(CAnimView* view);
  CAnimView* GetView() const { return m_pView; }
  CDIB* GetBackground() const { return m_pBackground; }
  CSpriteList& GetSpriteList() { return m_SpriteList; }
  // Ends a drag of the linked view on this document, its sticker back to the sheet.
  void PutBackDraggedSticker();

  CAnimDocBase(const CAnimDocBase&) = delete;
  CAnimDocBase& operator=(const CAnimDocBase&) = delete;

 protected:
  CDIB* m_pBackground;
  CSpriteList m_SpriteList;
  CAnimView* m_pView;
  int m_nCreationCounter;
};

class CAnimDoc : public CAnimDocBase {
 public:
  CAnimDoc();
  ~CAnimDoc() override;

  // Background, then the corner pieces when given. The window is kept for later page changes.
  // False when the background could not be read: the page then stays as it was.
  bool LoadPage(HWND window, const std::string& backgroundName, const CornerDescriptor* corners);
  // 0 previous page, 1 next page, anything else the same page; the page left is saved first.
  void ChangePage(int direction);
  // False when the page save file could not be written.
  bool SavePage();
  void LoadSavedPage();
  bool WriteSprites(const std::string& path);
  bool ReadSprites(const std::string& path);

  const char* CurrentBackgroundName() const;
  const char* CurrentSaveName() const;

 private:
  HWND m_hWindow;
};

extern CAnimDoc g_AnimDoc;
