#pragma once
// The file name a save ends up with, from the name the user typed and the filter
// selected in the save dialog.

#include <string>
#include <string_view>

namespace sorvane {

// Filter entries of the open and save dialogs, 1-based as the dialogs count them:
// every usual name of a dump first, then the two written filters, then any file.
inline constexpr int biosImagesFilterEntry = 1;
inline constexpr int binFilterEntry = 2;
inline constexpr int romFilterEntry = 3;
inline constexpr int allFilesFilterEntry = 4;

// The extension a save through that filter entry appends to a name without one:
// ".bin" or ".rom" for the two written filters, nothing for the others.
std::string_view filterExtension(int filterEntry);

// A name that already mentions ".rom" or ".bin" anywhere (any case, folder names
// included) is kept; otherwise the selected entry's extension is appended.
std::string saveFileName(std::string_view chosen, int filterEntry);

}  // namespace sorvane
