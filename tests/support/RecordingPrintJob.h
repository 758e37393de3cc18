// A printer job that keeps the last image the printer device context received.
#pragma once

#include <cstdint>
#include <vector>

#include "gdi/GdiInternal.h"
#include "win32.h"

struct Received {
  int images = 0;
  RECT dest{};
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, top-down
  // Rows are stored without padding, so y * width + x finds the pixel. There is no range check:
  // the point must lie inside the received image.
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

class RecordingJob : public tsy::gdi::PrintJob {
 public:
  // The record belongs to the caller and must outlive the job, which only keeps the pointer.
  explicit RecordingJob(Received* out) : out_(out) {}
  int StartDoc(const DOCINFOA&) override { return 1; }
  int StartPage() override { return 1; }
  int EndPage() override { return 1; }
  int EndDoc() override { return 1; }
  int AbortDoc() override { return 1; }
  bool Reset(const DEVMODEA&, tsy::gdi::DeviceCaps&) override { return true; }
  bool DrawImage(const RECT& dest, int width, int height, const uint32_t* pixels, int) override {
    ++out_->images;
    out_->dest = dest;
    out_->width = width;
    out_->height = height;
    // Copies the pixels so that they stay readable after the call. A later image replaces them,
    // while the images counter keeps growing.
    out_->pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    return true;
  }
  // Fills are accepted but leave no trace in the record.
  bool Fill(const RECT&, COLORREF) override { return true; }

 private:
  Received* out_;
};
