/*
 * Converts print settings to and from the DEVMODE and DEVNAMES blocks of the Windows print
 * interface. MakeDevMode and MakeDevNames build movable global blocks, unlock them and leave them
 * to the caller, or return null. ReadDevNames and ApplyDevMode go the other way, checking sizes
 * and field flags before they read. Lengths are tenths of a millimetre in the block but hundredths
 * in Paper, hence the factors of 10.
 */
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "PrintInternal.h"
#include "tsy_kernel.h"

namespace tsy::print {

namespace {

const char kDriver[] = "winspool";

// Fields a device mode of dmSize bytes really carries.
bool Has(const DEVMODEA& mode, DWORD field, size_t end) { return (mode.dmFields & field) && mode.dmSize >= end; }

// Allows one millimetre either way on each side: 21000 matches 21100 but not 21101.
bool SameSize(const Paper& paper, int width, int length) {
  return std::abs(paper.width - width) <= 100 && std::abs(paper.length - length) <= 100;
}

// The first match in list order wins. The pointer leads into papers and holds only as long as that
// vector is unchanged.
const Paper* FindBySize(const std::vector<Paper>& papers, int width, int length) {
  for (const Paper& paper : papers) {
    if (SameSize(paper, width, length)) return &paper;
  }
  return nullptr;
}

// Cuts the name to leave room for the closing zero; capacity must be at least 1. A long queue name
// is cut here, but MakeDevNames stores it whole.
void CopyName(BYTE* to, size_t capacity, const std::string& from) {
  size_t count = std::min(from.size(), capacity - 1);
  std::memcpy(to, from.data(), count);
  to[count] = 0;
}

}  // namespace

HGLOBAL MakeDevMode(const Settings& settings) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEA));
  if (!block) return nullptr;
  auto* mode = static_cast<DEVMODEA*>(GlobalLock(block));
  if (!mode) {
    GlobalFree(block);
    return nullptr;
  }
  CopyName(mode->dmDeviceName, CCHDEVICENAME, settings.destination);
  mode->dmSpecVersion = DM_SPECVERSION;
  mode->dmSize = sizeof(DEVMODEA);
  mode->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_PRINTQUALITY |
                   DM_YRESOLUTION | DM_COLOR;
  mode->dmOrientation = settings.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  // The code is 0 for a paper without a known one; ApplyDevMode then skips it and goes by the
  // size.
  mode->dmPaperSize = PaperCode(settings.paper);
  // A4's 29700 becomes 2970. The field is a short, so it can hold lengths up to 3276.7 mm.
  mode->dmPaperLength = static_cast<short>(settings.paper.length / 10);
  mode->dmPaperWidth = static_cast<short>(settings.paper.width / 10);
  mode->dmScale = 100;
  mode->dmCopies = 1;
  mode->dmPrintQuality = kDpi;
  mode->dmYResolution = kDpi;
  mode->dmColor = DMCOLOR_COLOR;
  // Stored only if it fits whole, because ApplyDevMode compares the full name and a cut one would
  // not match.
  if (settings.paper.name.size() < CCHFORMNAME) {
    mode->dmFields |= DM_FORMNAME;
    CopyName(mode->dmFormName, CCHFORMNAME, settings.paper.name);
  }
  GlobalUnlock(block);
  return block;
}

HGLOBAL MakeDevNames(const std::string& destination, bool isDefault) {
  // DEVNAMES, then the driver, device and output names; offsets count characters from the block's start.
  size_t driver = sizeof(DEVNAMES);
  // sizeof(kDriver) includes the closing zero. With the 8-byte DEVNAMES the driver name is at 8
  // and the device name at 17; for "Office" the output name is at 24 and the total is 25.
  size_t device = driver + sizeof(kDriver);
  size_t output = device + destination.size() + 1;
  size_t total = output + 1;
  // The offsets are stored as 16-bit WORDs.
  if (total > 0xFFFF) return nullptr;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, total);
  if (!block) return nullptr;
  auto* bytes = static_cast<char*>(GlobalLock(block));
  if (!bytes) {
    GlobalFree(block);
    return nullptr;
  }
  auto* names = reinterpret_cast<DEVNAMES*>(bytes);
  names->wDriverOffset = static_cast<WORD>(driver);
  names->wDeviceOffset = static_cast<WORD>(device);
  // The output name is empty: its one byte is the zero that GMEM_ZEROINIT put there.
  names->wOutputOffset = static_cast<WORD>(output);
  names->wDefault = isDefault ? DN_DEFAULTPRN : 0;
  std::memcpy(bytes + driver, kDriver, sizeof(kDriver));
  std::memcpy(bytes + device, destination.c_str(), destination.size() + 1);
  GlobalUnlock(block);
  return block;
}

bool ReadDevNames(HGLOBAL devNames, std::string* device) {
  SIZE_T size = GlobalSize(devNames);
  if (size < sizeof(DEVNAMES)) return false;
  auto* bytes = static_cast<const char*>(GlobalLock(devNames));
  if (!bytes) return false;
  const auto* names = reinterpret_cast<const DEVNAMES*>(bytes);
  // The offset comes from the block, so it must lie past the header and inside the real size;
  // memchr then makes sure that the name ends before the block does.
  bool ok = names->wDeviceOffset >= sizeof(DEVNAMES) && names->wDeviceOffset < size;
  if (ok) {
    const char* start = bytes + names->wDeviceOffset;
    const void* end = std::memchr(start, 0, size - names->wDeviceOffset);
    ok = end != nullptr;
    if (ok) device->assign(start, static_cast<const char*>(end));
  }
  GlobalUnlock(devNames);
  return ok && !device->empty();
}

// Looks for the paper by form name, then by code, then by size, and stops at the first match.
// Settings whose fields are absent or unmatched keep their values.
void ApplyDevMode(const DEVMODEA& mode, const std::vector<Paper>& papers, Settings* settings) {
  // Each limit is the offset of the member just after the fields read, so a shorter, older
  // structure is not read beyond its dmSize.
  const size_t kBasicEnd = offsetof(DEVMODEA, dmColor);
  const size_t kFormEnd = offsetof(DEVMODEA, dmLogPixels);
  if (Has(mode, DM_ORIENTATION, kBasicEnd)) {
    if (mode.dmOrientation == DMORIENT_LANDSCAPE) settings->landscape = true;
    if (mode.dmOrientation == DMORIENT_PORTRAIT) settings->landscape = false;
  }
  if (Has(mode, DM_FORMNAME, kFormEnd)) {
    const char* form = reinterpret_cast<const char*>(mode.dmFormName);
    std::string name(form, strnlen(form, CCHFORMNAME));
    for (const Paper& paper : papers) {
      if (!name.empty() && (paper.name == name || paper.label == name)) {
        settings->paper = paper;
        return;
      }
    }
  }
  if (Has(mode, DM_PAPERSIZE, kBasicEnd) && mode.dmPaperSize != 0) {
    for (const Paper& paper : papers) {
      if (PaperCode(paper) == mode.dmPaperSize) {
        settings->paper = paper;
        return;
      }
    }
  }
  if (Has(mode, DM_PAPERWIDTH, kBasicEnd) && Has(mode, DM_PAPERLENGTH, kBasicEnd) && mode.dmPaperWidth > 0 &&
      mode.dmPaperLength > 0) {
    int width = mode.dmPaperWidth * 10;
    int length = mode.dmPaperLength * 10;
    if (const Paper* paper = FindBySize(papers, width, length)) {
      settings->paper = *paper;
    } else if (!SameSize(settings->paper, width, length)) {
      // The custom paper keeps the margins of the current one. A mode of 1000 by 1500 tenths gives
      // 10000 by 15000, named "custom_100x150mm"; MediaOption depends on that prefix.
      Paper custom = settings->paper;
      custom.width = width;
      custom.length = length;
      custom.name = "custom_" + std::to_string(width / 100) + "x" + std::to_string(length / 100) + "mm";
      custom.label = std::to_string(width / 100) + " x " + std::to_string(length / 100) + " mm";
      settings->paper = custom;
    }
  }
}

}  // namespace tsy::print
