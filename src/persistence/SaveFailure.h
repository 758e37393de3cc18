// The book's files (the stickers-used record, the page save files) could not be written.
#pragma once

#include <string>

// Logs "The book cannot be saved: PATH" every time; the handler hears of the first failure of a run.
void ReportSaveFailure(const std::string& path);
// The program shows its message box from here; none until set.
void SetSaveFailureHandler(void (*handler)(const std::string& path));
// The path of the first failure of the run, empty while every write succeeded.
const std::string& FirstSaveFailure();
// For tests: as at the start of a run.
void ResetSaveFailures();
