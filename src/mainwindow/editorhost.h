#pragma once
// What a tab page needs from the main window: the working image, the user's
// messages, and the hex window's refresh and field highlighting.

#include <string>

#include "image/bytestore.h"
#include "image/messages.h"

namespace sorvane {

class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual ByteStore& image() = 0;
    virtual Messages& messages() = 0;
    // Brings the changed marks into line with the image as loaded.
    virtual void checklocal() = 0;
    // Shows freshly written bytes in the hex window (when it is visible).
    virtual void swapfocus() = 0;
    // What follows every write of an editor: the marks, then the hex window.
    void fieldWritten()
    {
        checklocal();
        swapfocus();
    }
    // Highlights a field's bytes and scrolls the hex view to them.
    virtual void previewField(Pos pos, Pos len) = 0;
    virtual void SelectHexes(Pos pos, Pos len, const std::string& mode) = 0;
};

}  // namespace sorvane
