#include <deque>
#include <mutex>

#include "tsy_test.h"
#include "win32.h"

namespace {

struct MessageBoxState {
  std::mutex lock;
  std::vector<tsy::test::MessageBoxRecord> shown;
  std::deque<int> answers;
  int beeps = 0;
};

MessageBoxState& State() {
  static MessageBoxState state;
  return state;
}

}  // namespace

namespace tsy::test {

const std::vector<MessageBoxRecord>& MessageBoxes() { return State().shown; }

void QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().answers.push_back(answer);
}

void ResetMessageBoxes() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().shown.clear();
  State().answers.clear();
  State().beeps = 0;
}

int MessageBeeps() { return State().beeps; }

}  // namespace tsy::test

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  MessageBoxState& state = State();
  std::lock_guard<std::mutex> guard(state.lock);
  state.shown.push_back({hWnd, lpText ? lpText : "", lpCaption ? lpCaption : "Error", uType});
  if (state.answers.empty()) return IDOK;
  int answer = state.answers.front();
  state.answers.pop_front();
  return answer;
}

BOOL WINAPI MessageBeep(UINT) {
  std::lock_guard<std::mutex> guard(State().lock);
  ++State().beeps;
  return TRUE;
}
