#pragma once
// Icons that cost nothing until they are drawn or measured. Looking an icon up in
// the desktop's icon theme reads the theme's index files and loads image-format
// plug-ins; Qt does it for controls that are seldom or never seen (the menu bar's
// overflow button, the tab bar's scroll buttons), and it took several
// milliseconds before the first frame.

#include <QIcon>
#include <QIconEngine>
#include <QList>
#include <QProxyStyle>
#include <QSize>
#include <QString>

#include <functional>

namespace sorvane {

// An icon made by `make` the first time it is drawn or measured; until then it
// answers `knownSizes` (when given) as the sizes it has, and is not null.
class IconOnFirstUse : public QIconEngine {
public:
    IconOnFirstUse(std::function<QIcon()> make, QString key, QList<QSize> knownSizes = {});

    QIconEngine* clone() const override { return new IconOnFirstUse(*this); }
    QString key() const override { return key_; }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override { return made().name(); }
    bool isNull() override;

    bool isMade() const { return !make_; }

private:
    const QIcon& made();

    std::function<QIcon()> make_;  // empty once the icon is made
    QString key_;
    QList<QSize> knownSizes_;
    QIcon icon_;
};

// The style the program runs with (the platform's, or the one Qt chose): the
// same in every way, except that its standard icons are looked up when first
// drawn or measured.
class IconsOnFirstUseStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace sorvane
