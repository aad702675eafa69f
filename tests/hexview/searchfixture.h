#pragma once
// What the search and results window tests share: the windows as start-up makes
// them over a made-up image, a pattern typed as the user types it, and what the
// windows show.

#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "fakes.h"
#include "hexview/hexwindow.h"
#include "hexview/hitlistmodel.h"
#include "hexview/resultswindow.h"
#include "hexview/searchwindow.h"

namespace sorvane::test {

// The windows as start-up makes them: hex window, search window, results window.
struct Windows {
    ByteStore image;
    RecordingMessages messages;
    RecordingClipboard clipboard;
    HexWindow hex{image, clipboard, messages};
    SearchWindow search{image, hex, messages};
    ResultsWindow results{hex, clipboard, messages};
    Windows() { search.attachResultsWindow(results); }
};

inline const QString notHex = "Error: Not valid HEX String for searching.";

class SearchFixture {
protected:
    std::unique_ptr<Windows> w_;

    // An image of n counting bytes with AB CD written at each of `at`, the hex
    // window shown, and "Search..." chosen in it.
    Windows& open(Pos n, std::initializer_list<Pos> at = {}, std::vector<std::uint8_t> pattern = {0xAB, 0xCD})
    {
        w_ = std::make_unique<Windows>();
        fillImage(w_->image, n);
        for (Pos p : at)
            for (std::size_t i = 0; i < pattern.size(); ++i)
                w_->image.writeByte(p + static_cast<Pos>(i), pattern[i]);
        w_->hex.hexEditor->setEnabled(true);
        w_->hex.move(500, 40);
        w_->hex.show();
        if (!QTest::qWaitForWindowExposed(&w_->hex))
            qWarning("hex window not exposed");
        w_->hex.searchAction->trigger();
        return *w_;
    }

    void type(SearchMode mode, const QString& text)
    {
        w_->search.searchModeList->setCurrentIndex(static_cast<int>(mode));
        w_->search.patternEdit->clear();
        // QTest types Latin-1 only; anything else arrives as a paste would.
        const bool latin1 = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
        if (latin1)
            QTest::keyClicks(w_->search.patternEdit, text);
        else
            w_->search.patternEdit->insert(text);
        QTest::keyClick(w_->search.patternEdit, Qt::Key_Return);
    }

    QStringList entries() const
    {
        QStringList texts;
        const HitListModel* model = w_->results.hitModel;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->data(model->index(row)).toString();
        return texts;
    }

    std::vector<Pos> marked() const
    {
        std::vector<Pos> positions;
        for (Pos p = 0; p < w_->image.byteCount(); ++p)
            if (w_->hex.isHitMarked(p))
                positions.push_back(p);
        return positions;
    }

    // The rows of the selected entries, and the entry with the focus.
    std::pair<QList<int>, int> selectedEntry() const
    {
        QList<int> rows;
        for (const QModelIndex& index : w_->results.hitList->selectionModel()->selectedIndexes())
            rows << index.row();
        return {rows, w_->results.hitList->currentIndex().row()};
    }

    void clickEntry(int row, Qt::KeyboardModifiers modifiers = {})
    {
        QListView* list = w_->results.hitList;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(list->model()->index(row, 0)).center());
    }
};

}  // namespace sorvane::test
