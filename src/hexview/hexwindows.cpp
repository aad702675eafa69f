/*
 * Makes the hex window on the first hexWindow() call, together with the search and results
 * windows. Both are built against that hex window and then wired to each other.
 */
#include "hexview/hexwindows.h"

#include "hexview/hexwindow.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"

namespace sorvane {

HexWindows::HexWindows(ByteStore& image, Services& services) : image_(image), services_(services) {}

HexWindows::~HexWindows() = default;

HexWindow& HexWindows::hexWindow()
{
    if (!hex_) {
        hex_ = std::make_unique<HexWindow>(image_, services_.clipboard, services_.messages);
        hex_->setPrompts(services_.prompts);
        search_ = std::make_unique<SearchWindow>(image_, *hex_, services_.messages);
        results_ = std::make_unique<ResultsWindow>(*hex_, services_.clipboard, services_.messages);
        // The search window can only be handed the results window once both exist, so this step
        // comes last.
        search_->attachResultsWindow(*results_);
    }
    return *hex_;
}

}  // namespace sorvane
