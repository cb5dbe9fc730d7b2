/*
 * Paints the program's small pictures with QPainter at run time instead of loading bitmaps. The
 * Draw functions work in a picture's own coordinates, and two routes run them: DrawnIconEngine
 * sits behind a QIcon and repeats the drawing for each pixel size asked for, keeping the results,
 * while AtOwnSize runs it once into a plain pixmap. The window picture is the exception, an icon
 * filled with ready pixmaps of several sizes. The functions at the end hand these out. Pixmaps
 * need a running GUI application, so none of them may be called before it exists.
 */
#include "pictures.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace dendrix::ui {

namespace {

const QColor kFolderFill(0xF2, 0xC9, 0x4C);
const QColor kFolderBack(0xD9, 0xA8, 0x2E);
const QColor kFolderLine(0x8A, 0x62, 0x10);
const QColor kPageLine(0x55, 0x5F, 0x6D);
const QColor kPlus(0x2E, 0x9D, 0x3A);

QPixmap Blank(int w, int h)
{
    // A new QPixmap has undefined contents, so without the fill whatever the drawing leaves
    // uncovered would show garbage.
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

/// Device pixels per logical pixel where `painter` paints. Taken from its transformation rather
/// than from its widget, which names the screen's scale even when the widget is rendered
/// into an image of another.
qreal PaintScale(const QPainter& painter)
{
    const QTransform toDevice = painter.deviceTransform();
    // Under a painter scaled by 2 on a 125 % screen this gives 2.5. A mirrored, rotated or sheared
    // painter has no single plain factor here, so the device's own ratio is used instead.
    if (toDevice.m11() > 0 && toDevice.m12() == 0 && toDevice.m21() == 0) return toDevice.m11();
    return painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
}

/// A picture drawn afresh for each size and screen scale it is shown at, so that it is as sharp
/// at 125 % or 200 % as at 100 % instead of a small bitmap blown up.
class DrawnIconEngine : public QIconEngine {
public:
    /// Draws the picture at its own size; a larger or smaller one scales the painter.
    using Draw = std::function<void(QPainter&)>;

    // `size` is the coordinate space `draw` paints in. Rendered divides by its width and height,
    // so neither may be zero.
    DrawnIconEngine(QSize size, Draw draw) : size_(size), draw_(std::move(draw)) {}

    // The copy starts with an empty cache and draws its pictures again when asked.
    QIconEngine* clone() const override { return new DrawnIconEngine(size_, draw_); }

    /// Like a bitmap icon: the picture's own size, or smaller to fit.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        // A 16 by 22 picture stays 16 by 22 in a 32 by 32 space, and shrinks to 8 by 11 in an 11
        // by 11 one. It is never enlarged here.
        if (size.width() >= size_.width() && size.height() >= size_.height()) return size_;
        return size_.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    /// `size` is in device pixels already (QIcon multiplies it by the scale).
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        // Within a pixel of the picture's shape is its shape: 22 by 20 at 125 % is asked for
        // as 28 by 25.
        const QSize fit = size_.scaled(size, Qt::KeepAspectRatio);
        // For 22 by 20 asked for as 28 by 25, `fit` rounds down to 27 by 25; one pixel off counts
        // as near, so the full 28 by 25 is filled. A 16 by 22 picture asked for as 22 by 22 is six
        // pixels off and keeps its shape.
        const bool near =
            std::abs(fit.width() - size.width()) <= 1 && std::abs(fit.height() - size.height()) <= 1;
        return Rendered(near ? size : fit, 1.0, mode);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        // Layout is in logical units and rendering in device pixels. A 20 by 20 picture in a 30 by
        // 24 rectangle at 125 % is rendered 25 by 25, tagged with ratio 1.25 so that it again
        // covers 20 by 20, and drawn 5 right and 2 down to be centred.
        const qreal scale = PaintScale(*painter);
        const QSize shown = actualSize(rect.size(), mode, QIcon::Off);
        const QPixmap pm = Rendered((QSizeF(shown) * scale).toSize(), scale, mode);
        const QPoint at(rect.x() + (rect.width() - shown.width()) / 2,
                        rect.y() + (rect.height() - shown.height()) / 2);
        painter->drawPixmap(at, pm);
    }

private:
    /// The picture `pixels` large, for a screen of `scale`.
    QPixmap Rendered(QSize pixels, qreal scale, QIcon::Mode mode)
    {
        if (pixels.isEmpty()) return {};
        const bool disabled = mode == QIcon::Disabled;
        // The scale is part of the key because it is stored in the pixmap: equal pixel counts at
        // two scales are different results. Rounding to thousandths (1.25 becomes 1250) avoids
        // comparing floating-point keys. Normal, active and selected look the same and share one
        // entry.
        const auto key = std::make_tuple(pixels.width(), pixels.height(), qRound(scale * 1000), disabled);
        auto found = cache_.find(key);
        if (found != cache_.end()) return found->second;
        QPixmap pm = Blank(pixels.width(), pixels.height());
        {
            // The inner block ends the painter before the pixmap is read by the style or replaced.
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            // Each axis has its own factor, which lets a nearly matching size be filled
            // completely: 22 by 20 into 28 by 25 scales by about 1.27 and 1.25.
            p.scale(qreal(pixels.width()) / size_.width(), qreal(pixels.height()) / size_.height());
            draw_(p);
        }
        // The style and palette belong to QApplication. Under a plain QGuiApplication the disabled
        // picture stays as drawn.
        if (disabled && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        // Set only after drawing: a painter opened on a pixmap that already has a ratio would
        // apply it on top of the scaling above.
        pm.setDevicePixelRatio(scale);
        // A handful of sizes per picture are ever asked for.
        cache_.emplace(key, pm);
        return pm;
    }

    QSize size_;
    Draw draw_;
    // Entries stay as long as the engine does. Returning one is cheap, since copies of a QPixmap
    // share their data.
    std::map<std::tuple<int, int, int, bool>, QPixmap> cache_;
};

QIcon DrawnIcon(QSize size, DrawnIconEngine::Draw draw)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new DrawnIconEngine(size, std::move(draw)));
}

QIcon SquareIcon(int size, void (*draw)(QPainter&, qreal))
{
    // The drawing is always told the picture's own size, whatever size is shown. A 20-unit icon
    // shown at 40 pixels still gets 20 and the painter doubles everything, pen widths included.
    return DrawnIcon(QSize(size, size), [draw, size](QPainter& p) { draw(p, size); });
}

QPixmap AtOwnSize(QSize size, const DrawnIconEngine::Draw& draw)
{
    QPixmap pm = Blank(size.width(), size.height());
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pm;
}

void DrawClosedFolder(QPainter& p, QRectF r)
{
    // r is the folder's body; the tab sits on its top left.
    QPainterPath tab;
    // The tab rises one unit above r, so callers must leave room there. It is painted before the
    // body, which then covers its lower edge.
    tab.moveTo(r.left(), r.top() + 2);
    tab.lineTo(r.left() + 1, r.top() - 1);
    tab.lineTo(r.left() + r.width() * 0.42, r.top() - 1);
    tab.lineTo(r.left() + r.width() * 0.5, r.top() + 1);
    tab.closeSubpath();
    p.setPen(QPen(kFolderLine, 1));
    p.setBrush(kFolderBack);
    p.drawPath(tab);
    p.setBrush(kFolderFill);
    p.drawRoundedRect(r.adjusted(0, 1, 0, 0), 1, 1);
    p.setPen(QPen(QColor(255, 240, 190), 1));
    p.drawLine(QPointF(r.left() + 1.5, r.top() + 2.5), QPointF(r.right() - 1.5, r.top() + 2.5));
}

void DrawOpenFolder(QPainter& p, QRectF r)
{
    // Painted from back to front: back panel, sheet, front panel. With a height of 10 the sheet
    // spans 0.5 to 5.5 and the front starts at 3.8, so only the sheet's upper part stays visible.
    p.setPen(QPen(kFolderLine, 1));
    p.setBrush(kFolderBack);
    QPainterPath back;
    back.moveTo(r.left(), r.bottom());
    back.lineTo(r.left(), r.top() - 1);
    back.lineTo(r.left() + r.width() * 0.4, r.top() - 1);
    back.lineTo(r.left() + r.width() * 0.48, r.top() + 1);
    back.lineTo(r.right() - 1, r.top() + 1);
    back.lineTo(r.right() - 1, r.top() + 3);
    back.lineTo(r.left(), r.bottom());
    p.drawPath(back);
    // A sheet of paper peeks out of the open folder.
    p.setBrush(Qt::white);
    p.setPen(QPen(kPageLine, 0.8));
    p.drawRect(QRectF(r.left() + 2.5, r.top() + 0.5, r.width() - 5, r.height() * 0.5));
    QPainterPath front;
    front.moveTo(r.left(), r.bottom());
    front.lineTo(r.left() + r.width() * 0.18, r.top() + r.height() * 0.38);
    front.lineTo(r.right() + 0.5, r.top() + r.height() * 0.38);
    front.lineTo(r.right() - r.width() * 0.18, r.bottom());
    front.closeSubpath();
    p.setPen(QPen(kFolderLine, 1));
    p.setBrush(kFolderFill);
    p.drawPath(front);
}

void DrawDocument(QPainter& p, QRectF r)
{
    const qreal fold = r.width() * 0.34;
    QPainterPath page;
    page.moveTo(r.topLeft());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.bottomRight());
    page.lineTo(r.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(kPageLine, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    // The path is left open on purpose of its outline: filling closes it anyway, and the slanted
    // edge has already been stroked with the page.
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xDD, 0xE3, 0xEA));
    p.drawPath(corner);
    p.setPen(QPen(QColor(0x6F, 0x8F, 0xC0), 1));
    // Text lines start below the fold and stop short of the bottom edge. The 11 by 15 page of the
    // tree gets three, at 9.74, 12.24 and 14.74; a page only 4 high, as in the smallest window
    // picture, gets none.
    for (qreal y = r.top() + fold + 2.5; y < r.bottom() - 1.5; y += 2.5)
        p.drawLine(QPointF(r.left() + 2.5, y), QPointF(r.right() - 2.5, y));
}

void DrawPlus(QPainter& p, QPointF c, qreal arm)
{
    // The white cross is two units wider than the green one painted over it, which leaves a
    // one-unit rim that sets the plus off from the picture below. Round caps reach half a pen
    // width beyond `arm`.
    p.setPen(QPen(Qt::white, arm * 0.9 + 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
    p.setPen(QPen(kPlus, arm * 0.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c - QPointF(arm, 0), c + QPointF(arm, 0));
    p.drawLine(c - QPointF(0, arm), c + QPointF(0, arm));
}

void DrawDisk(QPainter& p, QRectF r, const QColor& body)
{
    p.setPen(QPen(body.darker(170), 1));
    p.setBrush(body);
    QPainterPath disk;
    disk.moveTo(r.topLeft());
    disk.lineTo(r.right() - 2, r.top());
    disk.lineTo(r.right(), r.top() + 2);
    disk.lineTo(r.bottomRight());
    disk.lineTo(r.bottomLeft());
    disk.closeSubpath();
    p.drawPath(disk);
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.setPen(Qt::NoPen);
    // The insets are fixed units, so r must be clearly wider than 6. The dark slot is painted
    // after this light area because it lies on top of it.
    p.drawRect(QRectF(r.left() + 2.5, r.top() + 0.5, r.width() - 6, r.height() * 0.38));
    p.setBrush(QColor(0x30, 0x30, 0x38));
    p.drawRect(QRectF(r.left() + r.width() * 0.55, r.top() + 1.5, r.width() * 0.15, r.height() * 0.28));
    p.setBrush(QColor(0xE9, 0xEE, 0xF5));
    // Ends half a unit above the bottom, so the inner half of the body's one-unit outline stays
    // visible.
    p.drawRect(QRectF(r.left() + 3, r.bottom() - r.height() * 0.36, r.width() - 6, r.height() * 0.36 - 0.5));
}

void DrawAddFolder(QPainter& p, qreal s)
{
    DrawClosedFolder(p, QRectF(0.5, s * 0.3, s * 0.78, s * 0.55));
    // The plus comes last because it overlaps the folder's top right corner.
    DrawPlus(p, QPointF(s * 0.76, s * 0.3), s * 0.18);
}

void DrawAddDocument(QPainter& p, qreal s)
{
    DrawDocument(p, QRectF(1.5, 1.5, s * 0.6, s * 0.85));
    DrawPlus(p, QPointF(s * 0.76, s * 0.3), s * 0.18);
}

void DrawRemove(QPainter& p, qreal s)
{
    p.setPen(QPen(QColor(0xC6, 0x28, 0x28), s * 0.17, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.22, s * 0.22), QPointF(s * 0.78, s * 0.78));
    p.drawLine(QPointF(s * 0.78, s * 0.22), QPointF(s * 0.22, s * 0.78));
}

void DrawColors(QPainter& p, qreal s)
{
    QPainterPath palette;
    palette.addEllipse(QRectF(s * 0.06, s * 0.12, s * 0.88, s * 0.76));
    QPainterPath thumb;
    thumb.addEllipse(QRectF(s * 0.52, s * 0.55, s * 0.2, s * 0.18));
    p.setPen(QPen(QColor(0x7A, 0x55, 0x2E), 1));
    p.setBrush(QColor(0xE8, 0xC9, 0x98));
    // Subtracting the ellipse cuts a real hole, through which the background shows.
    p.drawPath(palette.subtracted(thumb));
    const std::array<QColor, 4> dots{QColor(0xD3, 0x2F, 0x2F), QColor(0x1E, 0x63, 0xC8),
                                     QColor(0x2E, 0x9D, 0x3A), QColor(0xF2, 0xB7, 0x05)};
    // Centres as fractions of s, matched to `dots` by position; the loop runs over the length of
    // `dots`, so both arrays must stay equally long.
    const std::array<QPointF, 4> at{QPointF(0.28, 0.36), QPointF(0.5, 0.27), QPointF(0.72, 0.36),
                                    QPointF(0.27, 0.6)};
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < dots.size(); ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(QPointF(at[i].x() * s, at[i].y() * s), s * 0.09, s * 0.09);
    }
}

void DrawOpen(QPainter& p, qreal s)
{
    DrawOpenFolder(p, QRectF(1, s * 0.25, s - 2.5, s * 0.6));
}

void DrawGear(QPainter& p, QPointF c, qreal r, const QColor& color)
{
    QPainterPath gear;
    const int teeth = 8;
    for (int i = 0; i < teeth * 2; ++i) {
        // Sixteen wedges of 22.5 degrees alternate between full and 0.74 radius. The first starts
        // at -11.25, which centres a tooth on the horizontal axis. arcTo counts counterclockwise,
        // hence the negated angles.
        const qreal a0 = (i * 180.0 / teeth) - 90.0 / teeth;
        const qreal rr = (i % 2 == 0) ? r : r * 0.74;
        QPainterPath seg;
        seg.moveTo(c);
        seg.arcTo(QRectF(c.x() - rr, c.y() - rr, rr * 2, rr * 2), -a0, -180.0 / teeth);
        seg.closeSubpath();
        // Merging the wedges removes their shared edges; otherwise the outline would show spokes
        // running to the centre.
        gear = gear.united(seg);
    }
    QPainterPath hole;
    hole.addEllipse(c, r * 0.3, r * 0.3);
    p.setPen(QPen(color.darker(160), 0.8));
    p.setBrush(color);
    p.drawPath(gear.subtracted(hole));
}

void DrawBuild(QPainter& p, qreal s)
{
    DrawGear(p, QPointF(s / 2, s / 2), s * 0.45, QColor(0x8C, 0x9B, 0xAE));
}

void DrawBuildTest(QPainter& p, qreal s)
{
    DrawGear(p, QPointF(s * 0.42, s * 0.42), s * 0.38, QColor(0x8C, 0x9B, 0xAE));
    QPainterPath play;
    play.moveTo(s * 0.5, s * 0.45);
    play.lineTo(s * 0.98, s * 0.72);
    play.lineTo(s * 0.5, s * 0.99);
    play.closeSubpath();
    p.setPen(QPen(Qt::white, 1.2));
    p.setBrush(kPlus);
    p.drawPath(play);
}

void DrawBrowseOut(QPainter& p, qreal s)
{
    DrawClosedFolder(p, QRectF(0.5, s * 0.25, s * 0.8, s * 0.55));
    p.setPen(QPen(QColor(0x30, 0x40, 0x55), s * 0.1));
    // Slightly translucent, so the folder shows faintly through the lens.
    p.setBrush(QColor(0xCF, 0xE6, 0xFA, 220));
    p.drawEllipse(QPointF(s * 0.62, s * 0.6), s * 0.2, s * 0.2);
    p.setPen(QPen(QColor(0x30, 0x40, 0x55), s * 0.14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.76, s * 0.75), QPointF(s * 0.94, s * 0.93));
}

void DrawWindow(QPainter& p, qreal s)
{
    // A small navigation tree: a folder and two documents hanging from it.
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), s / 32));
    // This pen grows with the picture, from 0.5 wide at 16 to 2 at 64, while the folder and
    // documents below use pens of fixed width.
    p.drawLine(QPointF(s * 0.22, s * 0.4), QPointF(s * 0.22, s * 0.82));
    p.drawLine(QPointF(s * 0.22, s * 0.58), QPointF(s * 0.45, s * 0.58));
    p.drawLine(QPointF(s * 0.22, s * 0.82), QPointF(s * 0.45, s * 0.82));
    DrawClosedFolder(p, QRectF(s * 0.05, s * 0.1, s * 0.42, s * 0.28));
    DrawDocument(p, QRectF(s * 0.5, s * 0.45, s * 0.22, s * 0.25));
    DrawDocument(p, QRectF(s * 0.5, s * 0.72, s * 0.22, s * 0.25));
}

const QSize kNodeSize(16, 22);
const QSize kSavedSize(22, 20);

std::size_t NodeKind(int imageIndex)
{
    // Negative or unknown numbers give 0, the closed folder, so the result is always a valid index
    // into the arrays of three.
    return imageIndex == 1 || imageIndex == 2 ? static_cast<std::size_t>(imageIndex) : 0;
}

void DrawNode(QPainter& p, std::size_t kind)
{
    // Both folders use the same rectangle, so a node's picture does not shift when it changes
    // between closed and open.
    if (kind == 0) DrawClosedFolder(p, QRectF(0.5, 6.5, 15, 10));
    if (kind == 1) DrawOpenFolder(p, QRectF(0.5, 6.5, 15, 10));
    if (kind == 2) DrawDocument(p, QRectF(2.5, 3.5, 11, 15));
}

void DrawSaved(QPainter& p)
{
    // The disk ends at 18.5 by 17.5 within 22 by 20. The free strip at the right and bottom is
    // where the star of DrawNotSaved reaches, to about 21.3 by 18.
    DrawDisk(p, QRectF(2.5, 1.5, 16, 16), QColor(0x2F, 0x5F, 0xA8));
}

void DrawNotSaved(QPainter& p)
{
    DrawSaved(p);
    // A red star on the disk: there are changes the disk does not have yet.
    QPainterPath star;
    const QPointF c(16.0, 13.5);
    // Ten corners, 36 degrees apart, alternate between outer and inner radius. Starting at -90
    // degrees puts the first at (16, 7.9), straight up, because y grows downwards.
    for (int i = 0; i < 10; ++i) {
        const qreal r = (i % 2 == 0) ? 5.6 : 2.4;
        const qreal a = (-90.0 + i * 36.0) * 3.14159265358979 / 180.0;
        const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            star.moveTo(pt);
        else
            star.lineTo(pt);
    }
    star.closeSubpath();
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(QColor(0xD3, 0x2F, 0x2F));
    p.drawPath(star);
}

}  // namespace

const QPixmap& NodeImage(int imageIndex)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::array<QPixmap, 3> images = [] {
        std::array<QPixmap, 3> out;
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = AtOwnSize(kNodeSize, [i](QPainter& p) { DrawNode(p, i); });
        return out;
    }();
    return images[NodeKind(imageIndex)];
}

QIcon NodeIcon(int imageIndex)
{
    static const std::array<QIcon, 3> icons = [] {
        std::array<QIcon, 3> out;
        // `i` must be captured by value: the icon keeps the lambda and runs it long after the loop
        // has ended.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = DrawnIcon(kNodeSize, [i](QPainter& p) { DrawNode(p, i); });
        return out;
    }();
    // Copies of a QIcon share their engine, so sizes rendered for one user of the icon are ready
    // for the others.
    return icons[NodeKind(imageIndex)];
}

QPixmap SavedPicture()
{
    return AtOwnSize(kSavedSize, DrawSaved);
}

QPixmap NotSavedPicture()
{
    return AtOwnSize(kSavedSize, DrawNotSaved);
}

QIcon SavedIcon()
{
    // Each call makes a new engine with an empty cache; keeping the returned icon is what saves
    // redrawing.
    return DrawnIcon(kSavedSize, DrawSaved);
}

QIcon NotSavedIcon()
{
    return DrawnIcon(kSavedSize, DrawNotSaved);
}

QIcon ButtonIcon(ButtonPicture picture)
{
    switch (picture) {
        case ButtonPicture::AddFolder:
            return SquareIcon(20, DrawAddFolder);
        case ButtonPicture::AddDocument:
            return SquareIcon(20, DrawAddDocument);
        case ButtonPicture::Remove:
            return SquareIcon(16, DrawRemove);
        case ButtonPicture::Colors:
            return SquareIcon(20, DrawColors);
        case ButtonPicture::Open:
            return SquareIcon(20, DrawOpen);
        case ButtonPicture::BuildTest:
            return SquareIcon(18, DrawBuildTest);
        case ButtonPicture::Build:
            return SquareIcon(18, DrawBuild);
        case ButtonPicture::BrowseOut:
            return SquareIcon(18, DrawBrowseOut);
        case ButtonPicture::Window: {
            // Drawn for each size rather than scaled: its strokes keep their width when small.
            QIcon icon;
            // Here `size` is both the pixel size and the s that DrawWindow gets, so the painter is
            // not scaled. Reducing the 64-pixel picture to 16 would thin a one-unit outline to a
            // quarter of a pixel.
            for (int size : {16, 24, 32, 48, 64})
                icon.addPixmap(AtOwnSize(QSize(size, size), [size](QPainter& p) { DrawWindow(p, size); }));
            return icon;
        }
    }
    // Reached only for a value that matches no case; the result is a null icon.
    return {};
}

}  // namespace dendrix::ui
