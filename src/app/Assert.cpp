/*
 * Writes the log and reports failed checks. DoAssert logs before it opens the box, so the failure
 * is on disk while the user has yet to answer. The box's owner comes from a callback, which leaves
 * this code independent of the main window.
 */
#include "app/Assert.h"

#include <cstdarg>
#include <cstdio>

#ifndef TESSALY_LOG_DEFAULT
#define TESSALY_LOG_DEFAULT 0
#endif

int32_t g_nLogging = TESSALY_LOG_DEFAULT;
int32_t g_nLogTimeBase = 0;

namespace {

AssertOwnerProc g_AssertOwner = nullptr;

const char kAssertCaption[] = "ASSERTION FAILURE: Value tested to 0";

}  // namespace

int WriteLog(const char* format, ...) {
  if (g_nLogging == 0) return 1;

  // For example, 123456 ms gives 1234 tenths; with a time base of 1200 the line starts with 00034.
  const int32_t stamp = static_cast<int32_t>(timeGetTime()) / 100 - g_nLogTimeBase;
  char prefix[32];
  wsprintfA(prefix, "%0.5i:\t", stamp);

  FILE* log = fopen("log.txt", "a+");
  if (log == nullptr) return 0;
  fputs(prefix, log);
  va_list args;
  va_start(args, format);
  vfprintf(log, format, args);
  va_end(args);
  fputc('\n', log);
  fclose(log);
  return 1;
}

void SetAssertOwner(AssertOwnerProc owner) { g_AssertOwner = owner; }

void DoAssert(const char* expression, const char* file, unsigned int line) {
  char text[1024];
  wsprintfA(text, "at line %u in file %s: \"%s\": OK to continue.", line, file, expression);
  WriteLog("DoAssert:  %s", text);
  MessageBeep(0);

  HWND owner = g_AssertOwner ? g_AssertOwner() : NULL;
  // MB_TASKMODAL blocks the thread's other top-level windows even when there is no owner.
  const int answer = MessageBoxA(owner, text, kAssertCaption, MB_OKCANCEL | MB_ICONHAND | MB_TASKMODAL);
  if (answer == IDCANCEL) {
    WriteLog("IDCANCEL DestroyWindow");
    DestroyWindow(owner);
  }
  WriteLog("IDOK DoAssert");
}
