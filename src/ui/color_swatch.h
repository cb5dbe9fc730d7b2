#pragma once

#include "project_settings.h"

#include <QColor>
#include <QFrame>

namespace dendrix::ui {

/// The current page's highlight that the dialogs offer until the author picks another: a light
/// yellow that dark text reads well on.
constexpr TColor kDefaultHighlight = 0x99F0FF;

/// A colour value (red in the low byte) as Qt's colour and back.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

/// A flat square filled with a colour, clicked like a button: by the mouse, or by Enter or
/// Space while it has the keyboard focus, which it shows with a focus frame.
class ColorSwatch : public QFrame {
    Q_OBJECT
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    TColor color() const { return color_; }
    void setColor(TColor color);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TColor color_ = clBlack;
    bool pressed_ = false;
};

}  // namespace dendrix::ui
