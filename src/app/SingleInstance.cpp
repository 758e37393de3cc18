/*
 * Lets a second start of the program detect the first and bring its window forward. A named mutex
 * shows whether another instance exists, and a small named shared section carries the window
 * handle from one process to the other. Both names are built from the class name and the id, so
 * instances must pass the same ones. The handles stay open until the destructor, which keeps the
 * names alive.
 */
#include "app/SingleInstance.h"

#include "app/Assert.h"

CSingleInstance g_SingleInstance;

CSingleInstance::CSingleInstance() : m_hMutex(NULL), m_hMapping(NULL), m_pShared(nullptr) {}

CSingleInstance::~CSingleInstance() {
  if (m_pShared) UnmapViewOfFile(const_cast<DWORD*>(m_pShared));
  if (m_hMapping) CloseHandle(m_hMapping);
  if (m_hMutex) CloseHandle(m_hMutex);
}

bool CSingleInstance::OpenSharedWindow(const std::string& name) {
  if (m_pShared) return true;
  m_hMapping = CreateFileMappingA(INVALID_HANDLE_VALUE, NULL, PAGE_READWRITE, 0, sizeof(DWORD), name.c_str());
  if (!m_hMapping) return false;
  m_pShared = static_cast<volatile DWORD*>(MapViewOfFile(m_hMapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(DWORD)));
  return m_pShared != nullptr;
}

bool CSingleInstance::CheckFirstInstance(const std::string& className, const std::string& uniqueId) {
  const std::string name = className + uniqueId;
  m_hMutex = CreateMutexA(NULL, TRUE, name.c_str());
  // Read at once, before another call can change it: for an existing name CreateMutexA still
  // returns a valid handle.
  const DWORD error = GetLastError();
  const bool another = error == ERROR_ALREADY_EXISTS;
  // Only the existence of the name matters, so ownership is given up straight away.
  if (m_hMutex)
    ReleaseMutex(m_hMutex);
  else
    WriteLog("CSingleInstance::CheckFirstInstance: CreateMutexA failed: %u", static_cast<unsigned>(error));
  if (!OpenSharedWindow(name + "-hGlobal"))
    WriteLog("CSingleInstance::CheckFirstInstance: shared window section failed: %u",
             static_cast<unsigned>(GetLastError()));
  if (!another) return true;

  // A new section is filled with zeros, so this is NULL until a window has been stored.
  HWND first = GetSharedWindow();
  if (first) {
    if (IsIconic(first)) ShowWindow(first, SW_RESTORE);
    SetForegroundWindow(first);
    EnableWindow(first, TRUE);
  }
  return false;
}

HWND CSingleInstance::GetSharedWindow() const {
  return m_pShared ? reinterpret_cast<HWND>(static_cast<UINT_PTR>(*m_pShared)) : NULL;
}

void CSingleInstance::SetSharedWindow(HWND window) {
  if (m_pShared) *m_pShared = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(window));
}
