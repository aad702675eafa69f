#pragma once
// The file name a save ends up with, from the name the user typed and the filter
// selected in the save dialog.

#include <string>
#include <string_view>

namespace sorvane {

// Filter entries of the open and save dialogs, 1-based as the dialogs count them.
inline constexpr int binFilterEntry = 1;
inline constexpr int romFilterEntry = 2;

// A name that already mentions ".rom" or ".bin" anywhere (any case, folder names
// included) is kept; otherwise the selected entry's extension is appended.
std::string saveFileName(std::string_view chosen, int filterEntry);

}  // namespace sorvane
