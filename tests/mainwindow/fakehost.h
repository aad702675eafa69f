#pragma once
// A main window stand-in for the tab pages: owns the working image and the image
// as loaded, marks changes against it, and records every message, preview and
// hex window refresh.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "image/bytestore.h"
#include "image/imageops.h"
#include "mainwindow/editorhost.h"
#include "support/recordingmessages.h"

namespace sorvane::test {

class FakeHost : public EditorHost {
public:
    struct Selection {
        Pos pos;
        Pos len;
        std::string mode;
        bool operator==(const Selection&) const = default;
    };

    // A completed load: both images take the bytes, no marks.
    void load(std::vector<std::uint8_t> bytes)
    {
        store.load(std::move(bytes));
    }

    ByteStore& image() override { return store; }
    Messages& messages() override { return recorder; }
    // Each write closes a history step, as in the main window.
    void refreshChangedMarks(StepJoin join = StepJoin::Separate) override
    {
        ++changedMarkRefreshes;
        store.refreshChangedMarks();
        store.commitStep(join);
    }
    void refreshHexWindow() override { ++hexWindowRefreshes; }
    void previewField(Pos pos, Pos len) override { previews.push_back({pos, len, "preview"}); }
    void highlightField(Pos pos, Pos len, CaretMove move) override
    {
        previews.push_back({pos, len, move == CaretMove::ToField ? "seek" : "keep"});
    }

    std::vector<Pos> markedPositions() const
    {
        std::vector<Pos> marked;
        for (Pos p = 0; p < store.byteCount(); ++p)
            if (store.isByteChanged(p))
                marked.push_back(p);
        return marked;
    }

    ByteStore store;
    RecordingMessages recorder;
    std::vector<Selection> previews;
    int changedMarkRefreshes = 0;
    int hexWindowRefreshes = 0;
};

}  // namespace sorvane::test
