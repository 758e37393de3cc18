/*
 * Keeps sprites sorted by depth, smallest in front, and owns them while they are listed. Each
 * inserted sprite gets the list's observer, which passes changed rectangles to the view, if there
 * is one, and has the list re-sorted when a depth changes.
 */
#include "graphics/SpriteList.h"

#include <algorithm>

#include "app/Assert.h"
#include "graphics/OffScreenBufferView.h"

void CSpriteListObserver::OnSpriteChanged(CSprite* sprite, int code, const RECT* first, const RECT* second) {
  if (code & SC_DEPTH) {
    // Sorting does not depend on a view; only the dirty rectangles do.
    m_pList->Reorder(sprite);
    if (m_pView && first) m_pView->AddDirtyRect(*first);
  } else if (code & SC_MOVED) {
    if (m_pView && first) m_pView->AddDirtyRect(*first);
    if (m_pView && second) m_pView->AddDirtyRect(*second);
  } else if (code & (SC_FRAME | SC_INVALIDATE)) {
    if (m_pView && first) m_pView->AddDirtyRect(*first);
  }
}

CSpriteList::CSpriteList() : m_Observer(this), m_nWalk(0), m_nFirst(0) {}

CSpriteList::~CSpriteList() { DeleteAll(); }

bool CSpriteList::Insert(CSprite* sprite) {
  sprite->SetObserver(&m_Observer);
  // Put in front before a stable sort, so it lands ahead of sprites of equal depth. Adding depth
  // 11 to 5, 11, 12 gives 5, 11 (new), 11, 12, renumbered 5, 11, 12, 13.
  m_Sprites.insert(m_Sprites.begin(), sprite);
  std::stable_sort(m_Sprites.begin(), m_Sprites.end(),
                   [](const CSprite* a, const CSprite* b) { return a->GetDepth() < b->GetDepth(); });
  int depth = 11;
  for (CSprite* s : m_Sprites) {
    // SetDepth is silent; ChangeDepth would report back and re-sort the vector during this loop.
    if (s->GetDepth() >= SPRITE_DEFAULT_DEPTH) s->SetDepth(depth++);
  }
  return true;
}

CSprite* CSpriteList::Remove(CSprite* sprite) {
  if (m_Sprites.empty()) return nullptr;
  auto it = std::find(m_Sprites.begin(), m_Sprites.end(), sprite);
  if (it == m_Sprites.end()) return nullptr;
  // Ownership passes to the caller here, and the sprite stops reporting to this list.
  m_Sprites.erase(it);
  sprite->SetObserver(nullptr);
  return sprite;
}

void CSpriteList::Reorder(CSprite* sprite) {
  if (Remove(sprite))
    Insert(sprite);
  else
    WriteLog("CSpriteList::Reorder(): Unable to find sprite");
}

void CSpriteList::DeleteAll() {
  while (!m_Sprites.empty()) {
    CSprite* s = m_Sprites.front();
    m_Sprites.erase(m_Sprites.begin());
    delete s;
  }
  m_nWalk = 0;
}

CSprite* CSpriteList::Last() {
  // With three sprites the walk returns indexes 2, 1, 0 and then null. The list holds a single
  // position, so two walks cannot be nested.
  m_nWalk = m_Sprites.size();
  return Prev();
}

CSprite* CSpriteList::Prev() {
  // Also ends the walk when the list has shrunk below the saved position.
  if (m_nWalk == 0 || m_nWalk > m_Sprites.size()) {
    m_nWalk = 0;
    return nullptr;
  }
  return m_Sprites[--m_nWalk];
}

CSprite* CSpriteList::First() {
  m_nFirst = 0;
  return m_Sprites.empty() ? nullptr : m_Sprites.front();
}

void CSpriteList::OnSpriteChanged(CSprite* sprite, int code, const RECT* first, const RECT* second) {
  m_Observer.OnSpriteChanged(sprite, code, first, second);
}
