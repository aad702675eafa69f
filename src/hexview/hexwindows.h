#pragma once
// The hex window with its search and results windows, made together the first
// time the hex window is wanted and wired as the program uses them ("Search..."
// opens the search and results windows, "Go to offset..." asks through the
// prompts). None of them is on the main window's first frame, so start-up only
// makes this small owner.

#include <memory>

#include "image/bytestore.h"
#include "services/services.h"

namespace sorvane {

class HexWindow;
class ResultsWindow;
class SearchWindow;

class HexWindows {
public:
    HexWindows(ByteStore& image, Services& services);
    ~HexWindows();
    HexWindows(const HexWindows&) = delete;
    HexWindows& operator=(const HexWindows&) = delete;

    // The hex window, made with the search and results windows on the first call.
    HexWindow& hexWindow();
    // Whether the windows have been made.
    bool made() const { return hex_ != nullptr; }
    // The search and results windows once made, else nullptr.
    SearchWindow* searchWindow() const { return search_.get(); }
    ResultsWindow* resultsWindow() const { return results_.get(); }

private:
    ByteStore& image_;
    Services& services_;
    // Destroyed in the reverse order: the search and results windows refer to the hex window.
    std::unique_ptr<HexWindow> hex_;
    std::unique_ptr<SearchWindow> search_;
    std::unique_ptr<ResultsWindow> results_;
};

}  // namespace sorvane
