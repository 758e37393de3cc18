// Job control of printer device contexts, forwarded to their print job.
#include "GdiObjects.h"

using namespace tsy::gdi;

namespace {
// Forwards document and page calls to the print job owned by a printer context, holding the shared
// lock for the whole call. A handle that isn't a printer context with a job gives SP_ERROR;
// otherwise the job's own result is returned.
template <class F>
int WithJob(HDC hdc, F f) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind != DcKind::Printer || !dc->job) return SP_ERROR;
  return f(*dc);
}
}  // namespace

int WINAPI StartDocA(HDC hdc, const DOCINFOA* lpdi) {
  // Checked here because the lambda dereferences it.
  if (!lpdi) return SP_ERROR;
  return WithJob(hdc, [&](Dc& dc) { return dc.job->StartDoc(*lpdi); });
}
int WINAPI EndDoc(HDC hdc) {
  return WithJob(hdc, [](Dc& dc) { return dc.job->EndDoc(); });
}
int WINAPI StartPage(HDC hdc) {
  return WithJob(hdc, [](Dc& dc) { return dc.job->StartPage(); });
}
int WINAPI EndPage(HDC hdc) {
  return WithJob(hdc, [](Dc& dc) { return dc.job->EndPage(); });
}
int WINAPI AbortDoc(HDC hdc) {
  return WithJob(hdc, [](Dc& dc) { return dc.job->AbortDoc(); });
}

HDC WINAPI ResetDCA(HDC hdc, const DEVMODEA* lpdm) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Dc* dc = FindDc(hdc);
  if (!dc || dc->kind != DcKind::Printer || !dc->job || !lpdm) return nullptr;
  // The job works with a copy; the context takes it over only after success, so a failed reset
  // keeps the old capabilities.
  DeviceCaps caps = dc->caps;
  if (!dc->job->Reset(*lpdm, caps)) return nullptr;
  dc->caps = caps;
  return hdc;
}
