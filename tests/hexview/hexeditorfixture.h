#pragma once
// What the hex view's widget tests share: the view over a store of its own, and
// the bytes and keys they give it.

#include <QByteArray>
#include <QString>
#include <QTest>

#include <memory>
#include <vector>

#include "fakes.h"
#include "hexview/hexeditor.h"

namespace sorvane::test {

inline QByteArray bytesOf(const ByteStore& store)
{
    return {reinterpret_cast<const char*>(store.bytes().data()), static_cast<qsizetype>(store.bytes().size())};
}

inline void setBytes(ByteStore& store, const QByteArray& bytes)
{
    store.assign(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Types each character as a key with that text, the way a keyboard layout delivers it.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        const auto key = ch.unicode() < 128 ? Qt::Key(ch.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, widget, key, QString(ch), Qt::NoModifier);
    }
}

// The hex view over a store of the test's own.
class HexEditorFixture {
protected:
    ByteStore store_;
    std::unique_ptr<HexEditor> editor_;

    // A shown, enabled editor of 400 x 300 pixels over store_.
    HexEditor& makeEditor()
    {
        editor_ = std::make_unique<HexEditor>(store_);
        editor_->resize(400, 300);
        editor_->setEnabled(true);
        editor_->show();
        editor_->setFocus();
        if (!QTest::qWaitForWindowExposed(editor_.get()))
            qWarning("editor window not exposed");
        return *editor_;
    }

    void closeEditor()
    {
        editor_.reset();
        store_.setInsertMode(false);
        store_.assign({});
    }
};

}  // namespace sorvane::test
