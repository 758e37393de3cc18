/*
 * Provides PrintDlgA and CommDlgExtendedError on top of the print part. PrintDlgA derives starting
 * settings from the caller's blocks or the default destination, lets RunPrintDialog change them,
 * and hands the result to Return, which makes new blocks and, if asked, a device context. Errors
 * found here go through Fail into g_lastError; a cancelled dialog also returns FALSE but leaves
 * the code at 0.
 */
#include <cstddef>

#include "PrintInternal.h"
#include "tsy_commdlg.h"
#include "tsy_kernel.h"

namespace {

// Kept per thread, so a call on one thread does not overwrite the code another is about to read.
thread_local DWORD g_lastError = 0;

BOOL Fail(DWORD error) {
  g_lastError = error;
  return FALSE;
}

using tsy::print::Destination;
using tsy::print::Paper;
using tsy::print::Settings;

// The result points into list and is valid as long as the list is unchanged; null when no name
// matches.
const Destination* FindDestination(const std::vector<Destination>& list, const std::string& name) {
  for (const Destination& d : list) {
    if (d.name == name) return &d;
  }
  return nullptr;
}

const Destination& DefaultDestination(const std::vector<Destination>& list) {
  for (const Destination& d : list) {
    if (d.isDefault) return d;
  }
  // Used when no entry is marked as default. The list must not be empty, which PrintDlgA checks
  // first.
  return list.back();
}

// The settings a destination starts with: its default paper, portrait.
Settings StartSettings(const Destination& destination, std::vector<Paper>* papers) {
  int defaultIndex = 0;
  *papers = tsy::print::DestinationPapers(destination.name, &defaultIndex);
  Settings settings;
  settings.destination = destination.name;
  settings.paper = (*papers)[defaultIndex];
  return settings;
}

// Hands the choice back: new device mode and names blocks, and a device context when asked for.
BOOL Return(LPPRINTDLGA pd, const Settings& settings, bool isDefault) {
  // Everything that can fail is made before pd is touched, so after an error the caller still owns
  // its old handles unchanged.
  HGLOBAL devMode = tsy::print::MakeDevMode(settings);
  HGLOBAL devNames = tsy::print::MakeDevNames(settings.destination, isDefault);
  if (!devMode || !devNames) {
    if (devMode) GlobalFree(devMode);
    if (devNames) GlobalFree(devNames);
    return Fail(CDERR_MEMALLOCFAILURE);
  }
  HDC hdc = nullptr;
  if (pd->Flags & (PD_RETURNDC | PD_RETURNIC)) {
    hdc = tsy::print::CreatePrinterDC(settings);
    if (!hdc) {
      GlobalFree(devMode);
      GlobalFree(devNames);
      return Fail(PDERR_CREATEICFAILURE);
    }
  }
  // The caller's old blocks are freed here and replaced, so copies of those handles are no longer
  // valid after success.
  if (pd->hDevMode && pd->hDevMode != devMode) GlobalFree(pd->hDevMode);
  if (pd->hDevNames && pd->hDevNames != devNames) GlobalFree(pd->hDevNames);
  pd->hDevMode = devMode;
  pd->hDevNames = devNames;
  if (hdc) pd->hDC = hdc;
  return TRUE;
}

}  // namespace

BOOL WINAPI PrintDlgA(LPPRINTDLGA pd) {
  g_lastError = 0;
  if (!pd) return Fail(CDERR_INITIALIZATION);
  if (pd->lStructSize != sizeof(PRINTDLGA)) return Fail(CDERR_STRUCTSIZE);

  std::vector<Destination> destinations = tsy::print::ListDestinations();
  if (destinations.empty()) return Fail(PDERR_NODEVICES);

  if (pd->Flags & PD_RETURNDEFAULT) {
    // Nothing is shown; the blocks must not be given.
    if (pd->hDevMode || pd->hDevNames) return Fail(PDERR_RETDEFFAILURE);
    std::vector<Paper> papers;
    Settings settings = StartSettings(DefaultDestination(destinations), &papers);
    return Return(pd, settings, true);
  }

  // The dialog opens on the device the names block gives, with what the device mode sets.
  const Destination* start = &DefaultDestination(destinations);
  if (pd->hDevNames) {
    std::string device;
    if (!tsy::print::ReadDevNames(pd->hDevNames, &device)) return Fail(CDERR_MEMLOCKFAILURE);
    // An unknown device name is no error; the default destination stays.
    if (const Destination* named = FindDestination(destinations, device)) start = named;
  }
  std::vector<Paper> papers;
  Settings settings = StartSettings(*start, &papers);
  if (pd->hDevMode) {
    SIZE_T size = GlobalSize(pd->hDevMode);
    auto* mode = static_cast<const DEVMODEA*>(GlobalLock(pd->hDevMode));
    if (!mode) return Fail(CDERR_MEMLOCKFAILURE);
    // The size is tested first so that dmSize is not read from a block too short to hold it. A
    // mode that fails either test is ignored and the starting settings stand.
    if (size >= offsetof(DEVMODEA, dmFields) + sizeof(DWORD) && mode->dmSize <= size)
      tsy::print::ApplyDevMode(*mode, papers, &settings);
    GlobalUnlock(pd->hDevMode);
  }

  if (!tsy::print::RunPrintDialog(pd->hwndOwner, destinations, &settings)) return FALSE;

  const Destination* chosen = FindDestination(destinations, settings.destination);
  if (!Return(pd, settings, chosen && chosen->isDefault)) return FALSE;
  // The dialog offers no page range, selection, print-to-file or copy count, so the answer is one
  // copy of everything.
  pd->Flags &= ~static_cast<DWORD>(PD_PRINTTOFILE | PD_SELECTION | PD_PAGENUMS);
  pd->nCopies = 1;
  return TRUE;
}

DWORD WINAPI CommDlgExtendedError(void) { return g_lastError; }
