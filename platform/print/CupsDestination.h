// A CUPS destination opened for questions and jobs.
#pragma once

#include <cups/cups.h>

#include <string>

namespace tsy::print {

// A destination with its connection and capabilities, released together.
class OpenDestination {
 public:
  explicit OpenDestination(const std::string& name) {
    dest_ = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
    if (!dest_) return;
    // Queues of the server we talk to are asked through that connection; others through their own.
    info_ = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest_);
    if (!info_) {
      own_ = cupsConnectDest(dest_, CUPS_DEST_FLAGS_NONE, 5000, nullptr, nullptr, 0, nullptr, nullptr);
      if (own_) info_ = cupsCopyDestInfo(own_, dest_);
    }
  }
  ~OpenDestination() {
    if (info_) cupsFreeDestInfo(info_);
    if (own_) httpClose(own_);
    if (dest_) cupsFreeDests(1, dest_);
  }
  OpenDestination(const OpenDestination&) = delete;
  OpenDestination& operator=(const OpenDestination&) = delete;

  bool ok() const { return info_ != nullptr; }
  cups_dest_t* dest() const { return dest_; }
  http_t* http() const { return own_ ? own_ : CUPS_HTTP_DEFAULT; }
  cups_dinfo_t* info() const { return info_; }

 private:
  cups_dest_t* dest_ = nullptr;
  http_t* own_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
};

}  // namespace tsy::print
