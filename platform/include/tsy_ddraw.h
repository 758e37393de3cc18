// The layer's ddraw declarations, as the system names them.
#pragma once

#include "tsy_base.h"

#ifndef TSY_GUID_DEFINED
#define TSY_GUID_DEFINED
// Declares the small part of DirectDraw that programs use to take over the screen and change its
// mode. A program gets the interface from DirectDrawCreate, sets the cooperative level, then the
// display mode, and gives the object up through Release. Calls report through HRESULT codes, apart
// from the two that return a reference count. The GUID types sit behind a guard so that another
// header can define them as well.
typedef struct _GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
} GUID;
typedef GUID IID;
typedef const GUID& REFIID;
typedef GUID* LPGUID;
#endif

#define STDMETHODCALLTYPE

#define DD_OK S_OK
// The error values have the top bit set, so the cast makes them negative and FAILED is true for
// each.
#define DDERR_GENERIC ((HRESULT)0x80004005)
#define DDERR_INVALIDPARAMS ((HRESULT)0x80070057)
#define DDERR_OUTOFMEMORY ((HRESULT)0x8007000E)
#define DDERR_UNSUPPORTED ((HRESULT)0x80004001)
#define DDERR_INVALIDMODE ((HRESULT)0x88760078)
#define DDERR_NOEXCLUSIVEMODE ((HRESULT)0x887600E1)
#define DDERR_INVALIDOBJECT ((HRESULT)0x88760082)
#define DDERR_NODIRECTDRAWHW ((HRESULT)0x88760233)
#define DDERR_HWNDALREADYSET ((HRESULT)0x8876023B)

// Single bits to be combined: full screen with exclusive use is 0x01 | 0x10 = 0x11.
#define DDSCL_FULLSCREEN 0x00000001
#define DDSCL_ALLOWREBOOT 0x00000002
#define DDSCL_NOWINDOWCHANGES 0x00000004
#define DDSCL_NORMAL 0x00000008
#define DDSCL_EXCLUSIVE 0x00000010
#define DDSCL_ALLOWMODEX 0x00000040

// The DirectDraw interface, methods in the system's order. Only the cooperative level, the display mode
// calls and the reference counting do something; the others report DDERR_UNSUPPORTED.
struct IDirectDraw {
  // Callers reach the methods by position in the virtual table, so inserting, removing or
  // reordering one breaks code built against the old layout.
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, LPVOID* ppvObj) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
  virtual HRESULT STDMETHODCALLTYPE Compact() = 0;
  // Structures and interfaces this header doesn't declare are passed as LPVOID, so the compiler
  // can't check these arguments.
  virtual HRESULT STDMETHODCALLTYPE CreateClipper(DWORD flags, LPVOID* clipper, LPVOID outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreatePalette(DWORD flags, LPVOID entries, LPVOID* palette, LPVOID outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateSurface(LPVOID desc, LPVOID* surface, LPVOID outer) = 0;
  virtual HRESULT STDMETHODCALLTYPE DuplicateSurface(LPVOID surface, LPVOID* duplicate) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumDisplayModes(DWORD flags, LPVOID desc, LPVOID context, LPVOID callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumSurfaces(DWORD flags, LPVOID desc, LPVOID context, LPVOID callback) = 0;
  virtual HRESULT STDMETHODCALLTYPE FlipToGDISurface() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCaps(LPVOID driverCaps, LPVOID helCaps) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDisplayMode(LPVOID desc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetFourCCCodes(LPDWORD count, LPDWORD codes) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGDISurface(LPVOID* surface) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMonitorFrequency(LPDWORD frequency) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetScanLine(LPDWORD line) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVerticalBlankStatus(LPBOOL inBlank) = 0;
  virtual HRESULT STDMETHODCALLTYPE Initialize(GUID* guid) = 0;
  virtual HRESULT STDMETHODCALLTYPE RestoreDisplayMode() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCooperativeLevel(HWND hWnd, DWORD flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDisplayMode(DWORD width, DWORD height, DWORD bpp) = 0;
  virtual HRESULT STDMETHODCALLTYPE WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;

 protected:
  // Being protected, it turns a delete through the interface into a compile error; being
  // non-virtual, it adds no entry to the method table.
  ~IDirectDraw() = default;  // released through Release, never deleted through the interface
};
typedef IDirectDraw* LPDIRECTDRAW;
// Declared but not defined, so only pointers to it can be used. IDirectDraw repeats its three
// methods instead of deriving from it.
struct IUnknown;
typedef IUnknown* LPUNKNOWN;

HRESULT WINAPI DirectDrawCreate(GUID* lpGUID, LPDIRECTDRAW* lplpDD, IUnknown* pUnkOuter);
