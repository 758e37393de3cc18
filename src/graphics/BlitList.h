// Copies of pictures into one area, painted with a background beneath them one row at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/DIB.h"
#include "win32.h"

// The copies are added bottom first (CDIB::AddBlit); Compose then writes each pixel of the area once, from
// the topmost copy that has it or else from the background, rows in the order of their addresses.
class CBlitList {
 public:
  // Forgets every copy; only pixels of the area within dest are painted.
  void Reset(CDIB* dest, const RECT& area);
  // Paints the area as background->Blit of the same place followed by the copies, bottom first, would.
  // False, with nothing painted, when that cannot be done here (the area reaches past the background, the
  // background is the destination, or a picture's runs no longer match its key).
  bool Compose(const CDIB* background);

 private:
  friend class CDIB;
  // A copy of w x h from (sx, sy) of the picture (or of its mirror image) to (dx, dy), within the area.
  struct Layer {
    const CDIB* picture;
    int dx, dy, w, h, sx, sy;
    COLORREF key;
    bool solid;  // every pixel, or only those that are not the key
    bool mirrored;
  };
  // A layer on the rows of one band: its picture's row and runs for the row being composed.
  struct Part {
    const BYTE* row;          // column 0 of the picture's row
    const uint32_t* rowRuns;  // that row's runs: runs[rowRuns[0]] .. runs[rowRuns[1] - 1]
    const PixelRun* runs;
    int stride;  // to the picture's row for the next row composed
    int shift;   // destination column of picture column 0 (mirrored: of the mirror image's)
    int lo, hi;  // destination columns lo .. hi - 1
    bool solid;
    bool mirrored;
  };
  // Parts whose columns overlap, bottom first; the clusters of a band lie left to right.
  struct Cluster {
    int hi;
    size_t first, count;  // m_Order[first] .. m_Order[first + count - 1]
    Part* only;           // the part of a cluster of one
  };

  void ComposeBand(const CDIB* background, int y0, int y1);
  void PaintBand(const CDIB* background, int y0, int y1);
  static int PaintRuns(const Part& p, int x, const BYTE* back, BYTE* out);
  int PaintCluster(const Cluster& c, int x, const BYTE* back, BYTE* out);

  CDIB* m_pDest = nullptr;
  RECT m_Area{0, 0, 0, 0};
  std::vector<Layer> m_Layers;
  // Scratch of Compose.
  std::vector<int> m_Edges;
  std::vector<Part> m_Parts;
  std::vector<size_t> m_Order;
  std::vector<Cluster> m_Clusters;
  std::vector<Part> m_Side;
  std::vector<PixelRun> m_Runs;
  std::vector<size_t> m_PartRuns;
  std::vector<PixelRun> m_Sorted;
};
