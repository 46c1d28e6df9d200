// Stands in for the WireGuard tunnel driver's library beside the stand-in client, so the installer
// the tests build ships a real DLL in its place. It exports nothing and does nothing.

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
