// Only one copy of the program runs at a time.
#pragma once

#include <string>

#include "win32.h"

class CSingleInstance {
 public:
  CSingleInstance();
  virtual ~CSingleInstance();

  // True when no other instance runs; otherwise brings the other instance's window forward.
  bool CheckFirstInstance(const std::string& className, const std::string& uniqueId);

  // The window handle of the running instance, shared by every process of the program.
  HWND GetSharedWindow() const;
  void SetSharedWindow(HWND window);

 private:
  bool OpenSharedWindow(const std::string& name);

  HANDLE m_hMutex;
  HANDLE m_hMapping;
  volatile DWORD* m_pShared;
};

extern CSingleInstance g_SingleInstance;
