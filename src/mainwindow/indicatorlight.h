#pragma once
// The integrity light: a small filled circle with a grey outline.

#include <QColor>
#include <QWidget>

namespace sorvane {

class IndicatorLight : public QWidget {
    Q_OBJECT
public:
    explicit IndicatorLight(QWidget* parent = nullptr);

    QColor color() const { return color_; }
    void setColor(const QColor& color);
    QSize sizeHint() const override { return {14, 14}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

}  // namespace sorvane
