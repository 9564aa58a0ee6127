// The version of the page engine the program runs its pages in, as the
// pages and the settings ask for it.
#pragma once

#include <string>

namespace orvo {

// The version text of the page engine, set by the shell at start (the
// engine's own version); "8.0" until set or when set to "".
void SetBrowserEngineVersion(std::string version);
std::string GetIEVersion();
// The number before the first "." of GetIEVersion(); 6 when that is no
// whole number or the text has no ".".
int CheckIE();

}  // namespace orvo
