#include "mainwindow/iconsonfirstuse.h"

#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <memory>
#include <utility>

namespace sorvane {

IconOnFirstUse::IconOnFirstUse(std::function<QIcon()> make, QString key, QList<QSize> knownSizes)
    : make_(std::move(make)), key_(std::move(key)), knownSizes_(std::move(knownSizes))
{
}

const QIcon& IconOnFirstUse::made()
{
    if (make_)
        icon_ = std::exchange(make_, nullptr)();
    return icon_;
}

void IconOnFirstUse::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state)
{
    made().paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap IconOnFirstUse::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().pixmap(size, 1.0, mode, state);
}

// `size` is in device pixels: the made icon is asked for the logical size at the
// same scale, so that its own choice of a sharper pixmap is kept.
QPixmap IconOnFirstUse::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale)
{
    return made().pixmap(scale > 0 ? size / scale : size, scale, mode, state);
}

QSize IconOnFirstUse::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state)
{
    return made().actualSize(size, mode, state);
}

QList<QSize> IconOnFirstUse::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    if (make_ && !knownSizes_.isEmpty())
        return mode == QIcon::Normal && state == QIcon::Off ? knownSizes_ : QList<QSize>();
    return made().availableSizes(mode, state);
}

bool IconOnFirstUse::isNull()
{
    if (make_ && !knownSizes_.isEmpty())
        return false;
    return made().isNull();
}

QIcon IconsOnFirstUseStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const
{
    // The option and the widget may be gone by the time the icon is first drawn:
    // a copy of the option is kept, and the widget only while it lives.
    std::shared_ptr<const QStyleOption> kept = option ? std::make_shared<const QStyleOption>(*option) : nullptr;
    QPointer<const QWidget> from(widget);
    QPointer<const QStyle> base(baseStyle());
    auto lookUp = [base, icon, kept, from] {
        return base ? base->standardIcon(icon, kept.get(), from.data()) : QIcon();
    };
    return QIcon(new IconOnFirstUse(lookUp, QStringLiteral("sorvane-standard-%1").arg(int(icon))));
}

}  // namespace sorvane
