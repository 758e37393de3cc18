// Hooks the layer offers to tests; not part of the system's interface.
#pragma once

#include <string>
#include <vector>

#include "tsy_base.h"

namespace tsy::test {

// A message box as it was asked for.
struct MessageBoxRecord {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};

// Every message box shown since the last reset, in order.
const std::vector<MessageBoxRecord>& MessageBoxes();
// Answers for the next boxes, first in first out; IDOK when none is queued.
void QueueMessageBoxAnswer(int answer);
// Forgets the recorded boxes and the queued answers.
void ResetMessageBoxes();
// Number of MessageBeep calls since the last reset.
int MessageBeeps();

}  // namespace tsy::test
