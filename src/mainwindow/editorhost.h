#pragma once
// What a tab page needs from the main window: the working image, the user's
// messages, and the hex window's refresh and field highlighting.

#include "image/bytestore.h"
#include "image/messages.h"
#include "hexview/hexlink.h"

namespace sorvane {

class EditorHost {
public:
    virtual ~EditorHost() = default;
    virtual ByteStore& image() = 0;
    virtual Messages& messages() = 0;
    // Brings the changed marks into line with the image as loaded and closes the
    // history step of the write, joined to the step before as `join` says.
    virtual void refreshChangedMarks(StepJoin join = StepJoin::Separate) = 0;
    // Shows freshly written bytes in the hex window (when it is visible).
    virtual void refreshHexWindow() = 0;
    // What follows every write of an editor: the marks, then the hex window.
    void fieldWritten(StepJoin join = StepJoin::Separate)
    {
        refreshChangedMarks(join);
        refreshHexWindow();
    }
    // Highlights a field's bytes and scrolls the hex view to them.
    virtual void previewField(Pos pos, Pos len) = 0;
    virtual void highlightField(Pos pos, Pos len, CaretMove move) = 0;
};

}  // namespace sorvane
