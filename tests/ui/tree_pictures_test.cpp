// The tree's connector lines, +/- boxes and pictures in light and dark palettes and at the
// screen scales desktops use. Set DENDRIX_PICTURES to a folder to keep the rendered trees.

#include "node_tree_view.h"
#include "pictures.h"
#include "tree_model.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

#include <cmath>

using namespace dendrix;
using namespace dendrix::ui;

namespace {

TMyRec Rec()
{
    return TMyRec{"", "0", "0", ""};
}

QPalette DarkPalette()
{
    // As dark themes set it: everything from a dark button colour, light texts.
    QPalette dark(QColor(53, 53, 53), QColor(53, 53, 53));
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(235, 235, 235));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

double Luminance(QRgb rgb)
{
    const auto channel = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Tree {
    TreeModel model;
    NodeTreeView view;
    TreeNode* root;
    TreeNode* open;      // a folder, open, with a document inside
    TreeNode* inside;    // that document
    TreeNode* document;  // a document between two folders
    TreeNode* closed;    // the root's last entry: a closed folder with a document inside

    explicit Tree(const QPalette& palette)
    {
        root = model.addNode(nullptr, "Root Folder", nkOpenFolder, Rec());
        open = model.addNode(root, "Open", nkOpenFolder, Rec());
        inside = model.addNode(open, "Inside", nkDocument, Rec());
        document = model.addNode(root, "Document", nkDocument, Rec());
        closed = model.addNode(root, "Closed", nkClosedFolder, Rec());
        model.addNode(closed, "Hidden", nkDocument, Rec());
        // As the editor sets its tree up.
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.setIndentation(19);
        view.setRootIsDecorated(false);
        view.setUniformRowHeights(true);
        view.setIconSize({16, 22});
        view.setPalette(palette);
        view.resize(220, 160);
        view.expand(model.indexOf(root));
        view.expand(model.indexOf(open));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        view.clearSelection();
        view.setCurrentIndex({});
    }

    QRect row(const TreeNode* node) const { return view.visualRect(model.indexOf(node)); }

    /// The view's rows as painted on a screen of this scale.
    QImage render(qreal scale)
    {
        QImage image((QSizeF(view.viewport()->size()) * scale).toSize(), QImage::Format_ARGB32);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::magenta);
        view.viewport()->render(&image);
        image.setDevicePixelRatio(1);
        return image;
    }
};

/// Device pixels of the area left of `row`'s picture: the row's connectors and box.
QRect BranchArea(const QRect& row, qreal scale)
{
    return QRect(
        QPoint(0, int(std::ceil(row.top() * scale))),
        QPoint(int(std::floor(row.left() * scale)) - 1, int(std::floor((row.bottom() + 1) * scale)) - 1));
}

/// How many pixels of `area` differ from `base`; fails on one that does but hardly shows.
int DrawnPixels(const QImage& image, const QRect& area, QRgb base, const char* what)
{
    int drawn = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (pixel == base) continue;
            ++drawn;
            // What non-text graphics need to be seen (WCAG 2.1, 1.4.11).
            if (Contrast(pixel, base) < 3.0) {
                qWarning("%s: pixel %d,%d is #%06x on #%06x", what, x, y, pixel & 0xFFFFFF, base & 0xFFFFFF);
                return -1;
            }
        }
    }
    return drawn;
}

/// Whether `picture` appears in `band` of `image` (device pixels) pixel for pixel, drawn over
/// `background`.
bool Contains(const QImage& image, const QRect& band, const QPixmap& picture, QRgb background)
{
    QImage expected(picture.size(), QImage::Format_ARGB32);
    expected.fill(background);
    {
        QPixmap copy = picture;
        copy.setDevicePixelRatio(1);
        QPainter p(&expected);
        p.drawPixmap(0, 0, copy);
    }
    for (int y = band.top(); y + expected.height() <= band.bottom() + 1; ++y) {
        for (int x = band.left(); x + expected.width() <= band.right() + 1; ++x) {
            bool same = true;
            for (int j = 0; same && j < expected.height(); ++j)
                for (int i = 0; same && i < expected.width(); ++i)
                    same = image.pixel(x + i, y + j) == expected.pixel(i, j);
            if (same) return true;
        }
    }
    return false;
}

void Keep(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("DENDRIX_PICTURES");
    if (!folder.isEmpty() && QDir().mkpath(folder))
        image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace

class TreePicturesTest : public QObject {
    Q_OBJECT
private slots:
    void linesAndBoxesShow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<qreal>("scale");
        for (bool dark : {false, true})
            for (qreal scale : {1.0, 1.25, 2.0})
                QTest::addRow("%s %d%%", dark ? "dark" : "light", int(scale * 100)) << dark << scale;
    }
    void linesAndBoxesShow()
    {
        QFETCH(bool, dark);
        QFETCH(qreal, scale);
        Tree tree(dark ? DarkPalette() : QApplication::palette());
        const QImage image = tree.render(scale);
        Keep(image, QStringLiteral("tree_%1_%2").arg(dark ? "dark" : "light").arg(int(scale * 100)));
        const QRgb base = tree.view.palette().color(QPalette::Base).rgb();

        // The root has no connector; every other row has one.
        QCOMPARE(DrawnPixels(image, BranchArea(tree.row(tree.root), scale), base, "root"), 0);
        const int insideLines = DrawnPixels(image, BranchArea(tree.row(tree.inside), scale), base, "inside");
        const int documentLines =
            DrawnPixels(image, BranchArea(tree.row(tree.document), scale), base, "document");
        const int openBox = DrawnPixels(image, BranchArea(tree.row(tree.open), scale), base, "open");
        const int closedBox = DrawnPixels(image, BranchArea(tree.row(tree.closed), scale), base, "closed");
        QVERIFY2(insideLines >= 0 && documentLines >= 0 && openBox >= 0 && closedBox >= 0,
                 "a connector or box pixel hardly shows on the background (see the warning)");
        // A dotted line down the row and one across to the picture, a pixel thick at 100 %.
        const int rowHeight = tree.row(tree.document).height();
        QVERIFY2(documentLines >= (rowHeight + 5) / 2 * std::floor(scale),
                 qPrintable(QString::number(documentLines)));
        // Inside the open folder: its own connector and the line of the folders below it.
        QVERIFY2(insideLines > documentLines, qPrintable(QString::number(insideLines)));
        // A box's frame adds at least its four sides of 9 pixels, less what its inside hides.
        const int frame = int(4 * 8 * scale);
        QVERIFY2(openBox >= documentLines + frame / 2,
                 qPrintable(QString("%1 %2").arg(openBox).arg(documentLines)));
        // The closed folder's box has a plus: the minus and a bar across it.
        QVERIFY2(closedBox > openBox - int(2 * scale * 9),
                 qPrintable(QString("%1 %2").arg(closedBox).arg(openBox)));

        // A selected row, where the style paints the selection under the connectors too.
        tree.view.setCurrentIndex(tree.model.indexOf(tree.open));
        const QImage selected = tree.render(scale);
        Keep(selected,
             QStringLiteral("tree_%1_%2_selected").arg(dark ? "dark" : "light").arg(int(scale * 100)));
        const QRect area = BranchArea(tree.row(tree.open), scale);
        const QRgb back = selected.pixel(area.left(), area.top());
        QVERIFY(back == base || back == tree.view.palette().color(QPalette::Highlight).rgb());
        QVERIFY(DrawnPixels(selected, area, back, "selected") >= openBox);
    }

    void picturesAreDrawnAtTheScreensScale_data()
    {
        QTest::addColumn<qreal>("scale");
        for (qreal scale : {1.0, 1.25, 2.0}) QTest::addRow("%d%%", int(scale * 100)) << scale;
    }
    void picturesAreDrawnAtTheScreensScale()
    {
        QFETCH(qreal, scale);
        Tree tree(QApplication::palette());
        const QImage image = tree.render(scale);
        const QRgb base = tree.view.palette().color(QPalette::Base).rgb();
        const QSize size(16, 22);
        for (const TreeNode* node : {tree.open, tree.inside, tree.closed}) {
            const QPixmap picture = NodeIcon(node->imageIndex()).pixmap(size, scale);
            QCOMPARE(picture.size(), (QSizeF(size) * scale).toSize());
            QRect band = BranchArea(tree.row(node), scale);
            band.setRight(image.width() - 1);
            band.adjust(0, -1, 0, 1);
            QVERIFY2(Contains(image, band, picture, base),
                     qPrintable(QString::fromStdString(std::string(node->caption()))));
        }
        // At 100 % the icons are the pictures the rest of the editor uses.
        if (scale == 1.0) {
            QCOMPARE(NodeIcon(nkDocument).pixmap(size, 1.0).toImage(), NodeImage(nkDocument).toImage());
            QCOMPARE(SavedIcon().pixmap(QSize(22, 20), 1.0).toImage(), SavedPicture().toImage());
            QCOMPARE(NotSavedIcon().pixmap(QSize(22, 20), 1.0).toImage(), NotSavedPicture().toImage());
        }
    }

    void buttonPicturesAreDrawnAtEachScale()
    {
        const QList<QIcon> icons{ButtonIcon(ButtonPicture::AddFolder),
                                 ButtonIcon(ButtonPicture::AddDocument),
                                 ButtonIcon(ButtonPicture::Remove),
                                 ButtonIcon(ButtonPicture::Colors),
                                 ButtonIcon(ButtonPicture::Open),
                                 ButtonIcon(ButtonPicture::BuildTest),
                                 ButtonIcon(ButtonPicture::Build),
                                 ButtonIcon(ButtonPicture::BrowseOut),
                                 ButtonIcon(ButtonPicture::Window),
                                 SavedIcon(),
                                 NotSavedIcon()};
        for (const QIcon& icon : icons) {
            // The window's icon as a title bar shows it; the others at their own size.
            const QSize own = icon.actualSize(QSize(32, 32));
            const QPixmap small = icon.pixmap(own, 1.0);
            for (qreal scale : {1.25, 2.0}) {
                const QPixmap large = icon.pixmap(own, scale);
                QCOMPARE(large.size(), (QSizeF(own) * scale).toSize());
                QCOMPARE(large.deviceIndependentSize().toSize(), own);
                // Drawn again, not the small one blown up.
                const QImage blownUp =
                    small.toImage().scaled(large.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                QVERIFY(large.toImage().convertToFormat(blownUp.format()) != blownUp);
            }
            // Disabled buttons grey their pictures.
            QVERIFY(icon.pixmap(own, 1.0, QIcon::Disabled).toImage() != small.toImage());
        }
    }
};

QTEST_MAIN(TreePicturesTest)
#include "tree_pictures_test.moc"
