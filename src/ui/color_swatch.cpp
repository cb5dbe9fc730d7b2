/*
 * Converts packed colour values to and from QColor and draws a coloured square that works as a
 * button. Mouse and keyboard both end in clicked(); setColor emits nothing, so code can refresh a
 * swatch without starting an edit.
 */
#include "color_swatch.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace dendrix::ui {

QColor ToQColor(TColor c)
{
    // For example, 0x99F0FF gives red 255, green 240 and blue 153.
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

TColor FromQColor(const QColor& c)
{
    return static_cast<TColor>(c.red()) | static_cast<TColor>(c.green()) << 8 |
           static_cast<TColor>(c.blue()) << 16;
}

ColorSwatch::ColorSwatch(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void ColorSwatch::setColor(TColor color)
{
    // Bits above the three colour bytes are dropped, so color() returns just what is shown.
    color_ = color & 0xFFFFFF;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color_));
    setPalette(pal);
}

void ColorSwatch::keyPressEvent(QKeyEvent* event)
{
    const auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    if (modifiers == Qt::NoModifier && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        event->accept();
        emit clicked();
        return;
    }
    QFrame::keyPressEvent(event);
}

void ColorSwatch::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!hasFocus()) return;
    // The colour may be anything, so the focus shows as two rings that differ from it and
    // from each other.
    QPainter painter(this);
    // drawRect with a one-pixel pen reaches one pixel past the rectangle at the right and bottom;
    // the uneven insets make up for it. In a 20 by 20 swatch the ring covers pixels 2 to 17.
    const QRect ring = rect().adjusted(2, 2, -3, -3);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(ring);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawRect(ring);
}

void ColorSwatch::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button clears the flag, so the left release after it is no click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

// A click is a left press and release both on the swatch, like a button's.
void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}

}  // namespace dendrix::ui
