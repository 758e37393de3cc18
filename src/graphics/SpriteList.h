// The page's sprites in stacking order; observer of every sprite it holds.
#pragma once

#include <vector>

#include "graphics/Sprite.h"

class COffScreenBufferView;
class CSpriteList;

// Turns the sprites' reports into dirty rectangles of the view and re-sorting of the list.
class CSpriteListObserver final : public CSpriteObserver {
 public:
  explicit CSpriteListObserver(CSpriteList* list) : m_pList(list), m_pView(nullptr) {}
  void OnSpriteChanged(CSprite* sprite, int code, const RECT* first, const RECT* second) override;
  void SetView(COffScreenBufferView* view) { m_pView = view; }
  COffScreenBufferView* GetView() const { return m_pView; }

 private:
  CSpriteList* m_pList;
  COffScreenBufferView* m_pView;
};

class CSpriteList {
 public:
  CSpriteList();
  virtual ~CSpriteList();

  // On top of every sprite of equal or greater depth; depths 10 and up become 11, 12, ... from the top.
  bool Insert(CSprite* sprite);
  // Hands the sprite back without deleting it; null when it is not listed.
  CSprite* Remove(CSprite* sprite);
  void Reorder(CSprite* sprite);
  void DeleteAll();
  // Walking from the bottom to the top.
  CSprite* Last();
  CSprite* Prev();
  CSprite* First();
  void OnSpriteChanged(CSprite* sprite, int code, const RECT* first, const RECT* second);

  void SetView(COffScreenBufferView* view) { m_Observer.SetView(view); }
  COffScreenBufferView* GetView() const { return m_Observer.GetView(); }
  bool IsEmpty() const { return m_Sprites.empty(); }
  size_t GetCount() const { return m_Sprites.size(); }

  CSpriteList(const CSpriteList&) = delete;
  CSpriteList& operator=(const CSpriteList&) = delete;

 private:
  std::vector<CSprite*> m_Sprites;  // front: top of the stack
  CSpriteListObserver m_Observer;
  size_t m_nWalk;  // next index Prev returns is m_nWalk - 1
  size_t m_nFirst;
};
