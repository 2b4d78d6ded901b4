#pragma once
// The library's access to the operating system, under the names and meanings of the Windows API
// functions it used to wrap. On Linux every wrapper is plain code over the platform; none needs
// OPENAPI first, and the module handles are fixed numbers.
//
// Linux meanings: the "system directory" is "/etc/", the "Windows directory" the user's
// configuration directory ($XDG_CONFIG_HOME, else ~/.config), directories end with "/" and a
// directory that cannot be found is "" (never a made-up path). There are no drive letters: every
// letter's drive type is 1 (no root), "/" is a fixed drive (3) and the only logical drive. Module 1
// is the program, 2 this library ("Devavid.dll" by name), 3-5 stand for USER32, GDI32 and KERNEL32.
// Window handles are the window model's numbers; the window-related wrappers answer through
// platform/sys/window_hooks.h. All functions may be called from any thread.

#include <string>
#include <string_view>

#include "platform/core/value.h"

// Makes USER32, GDI32 and KERNEL32 answer their handles; later calls change nothing.
void OPENAPI();
// Forgets OPENAPI: the handles are nothing again (the program ended; tests).
void __CLOSEAPI();
// The library handles: nothing before OPENAPI, the same number after it.
host::Value USER32();
host::Value GDI32();
host::Value KERNEL32();

long APIFRAMERECT(long hDC, const std::string& cRect, long hBrush);
long APIDRAWFOCUSRECT(long hDC, const std::string& cRect);
long APIGETDC(long hWnd);
long APIRELEASEDC(long hWnd, long hDC);
long APIGETSTOCKOBJECT(long nObject);
long APIDELETEOBJECT(long hObject);
// Metric 4 is the caption height of a window.
long APIGETSYSTEMMETRICS(long nIndex);
long APIGETSYSCOLOR(long nIndex);
long APISETBKCOLOR(long hDC, long nColor);

// A module handle by name ("Devavid.dll", the program's own file name, "KERNEL32", any case, with or
// without directory and extension) or by number; anything else counts as 0, which is the program.
// 0 when no such module is loaded.
long APIGETMODULEHANDLE(const host::Value& xModule = {});
// The module's full file name; "" for a module without one. Not a number counts as 0.
std::string APIGETMODULEFILENAME(const host::Value& nModule = {});
// Copies text nId of the module's string table (instance 0 is the program) into cBuffer, at most
// nSize - 1 characters and a zero byte, never past the buffer's length; answers the characters
// copied, 0 (buffer untouched) when there is no such text.
long APILOADSTRING(long hInstance, long nId, std::string& cBuffer, long nSize);
// The program's instance handle (1).
long GETAPPINSTANCE();
// Convert aPoint ({x, y}) between a window's and the desktop's coordinates: aPoint receives a new
// array; answers 1, or 0 (aPoint a new array of the same values) when the window is unknown.
long APICLIENTTOSCREEN(long hWnd, host::Value& aPoint);
long APISCREENTOCLIENT(long hWnd, host::Value& aPoint);
// The topmost child window's handle, 0 when none.
long APIGETTOPWINDOW(long hWnd);
long APIGETDRIVETYPE(const std::string& cRoot);
// The 512-byte buffer of GetTempFileName: a name in cDirectory of the first three characters of
// cPrefix and a unique part, with ".TMP", then a zero byte and blanks. Unique number 0: the name is
// new and its file created exclusively; another number: the name is formed from it and no file is
// made. 512 blanks when no name can be made (a missing directory).
std::string APIGETTEMPFILENAME(const std::string& cDirectory, const std::string& cPrefix, long nUnique);

// Point {x, y} as 8 bytes and rectangle {left, top, right, bottom} as 16 bytes, 32-bit signed
// integers with the least significant byte first. Missing elements or bytes count as 0.
std::string ARRAYTOPOINT(const host::Value& aPoint);
host::Value POINTTOARRAY(std::string_view cPoint);
std::string ARRAYTORECT(const host::Value& aRect);
host::Value RECTTOARRAY(std::string_view cRect);

std::string GETSYSTEMDIR();
std::string GETWINDOWSDIR();
std::string GETCURRENTDIR();
std::string GETTEMPPATH();
// {drive, type} for every existing drive A: to X:; empty on Linux.
host::Value GETDRIVES();
// The roots of all logical drives: {"/"}.
host::Value GETDRIVESTRING();
// A name for a temporary file that was free when it was made (512 bytes as APIGETTEMPFILENAME; the
// file is erased again before the answer). The directory defaults to GETTEMPPATH(), the prefix to
// "". Another process may take the name before the caller uses it; code that needs the file itself
// should create it with host::files::createTemp.
std::string GETTEMPFILENAME(const host::Value& cDirectory = {}, const host::Value& cPrefix = {});
// The number 0 when a directory of that name exists already, .T. when it was created, .F. when it
// could not be (a missing parent, or a file of that name).
host::Value CREATEDIR(std::string_view cPath);
