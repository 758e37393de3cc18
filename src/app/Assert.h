// Diagnostic log and assertion checks.
//
// The log is the file log.txt in the current directory. Every line starts with
// a time stamp in tenths of a second (at least five digits, zero-filled), a
// colon and a tab. The file is opened and closed for each line, so a line that
// was written stays on disk however the program ends.
//
// Failed checks are shown to the user in a message box with OK and Cancel:
// OK goes on after the check, Cancel destroys the main window.
// Checks: ASSERT(condition), ASSERT_VALID(pointer), AssertPointer(pointer).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "win32.h"

// Logging switch: 0 is off. Its start value is chosen at build time.
extern int32_t g_nLogging;
// Tenths of a second subtracted from every log time stamp.
extern int32_t g_nLogTimeBase;

// Appends one printf-formatted line to the log.
// Returns 1 when logging is off or the line was written, 0 when the log could not be opened.
int WriteLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Reports a failed check: log, beep, box; returns when the user has answered.
void DoAssert(const char* expression, const char* file, unsigned int line);

// The window that owns the box and is destroyed on Cancel (none until set).
typedef HWND (*AssertOwnerProc)();
void SetAssertOwner(AssertOwnerProc owner);

// An object that can check itself.
class IValid {
 public:
  virtual bool IsValid() const = 0;

 protected:
  ~IValid() = default;
};

template <class T>
inline bool IsValidPointer(const T* p) {
  return p != nullptr && p->IsValid();
}

// Reports the condition's own text when it is false, then goes on.
#define ASSERT(f)                               \
  do {                                          \
    if (!(f)) DoAssert(#f, __FILE__, __LINE__); \
  } while (0)

// A pointer to a valid object; for an object, pass its address.
#define ASSERT_VALID(p)                                                                              \
  do {                                                                                               \
    if (!IsValidPointer(p)) DoAssert("(" #p ") != NULL && (" #p ")->IsValid()", __FILE__, __LINE__); \
  } while (0)

// Where going on is impossible: a null pointer is reported and the program
// then ends with exit code 1, whatever the user answered. The report names
// line 69, the line its text has always carried.
inline void AssertPointer(const void* x) {
  if (x == nullptr) {
    DoAssert("x", __FILE__, 69);
    exit(1);
  }
}
