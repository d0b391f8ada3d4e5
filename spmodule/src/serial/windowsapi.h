// <windows.h> without its min/max macros and its rarely used parts. Every
// Windows-only file of the tool includes it through here.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
