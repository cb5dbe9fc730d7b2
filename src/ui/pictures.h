#pragma once

#include <QIcon>
#include <QPixmap>

namespace dendrix::ui {

// The pictures are drawn, not read from files. The icons are drawn again for each size and
// screen scale they are shown at; the pixmaps are the same pictures at 100 %.

/// The tree's images, 16 by 22, by image index: 0 closed folder, 1 open folder, 2 document.
/// Any other index is a folder too and shows the closed folder.
const QPixmap& NodeImage(int imageIndex);
QIcon NodeIcon(int imageIndex);

/// The saved indicator's two pictures, 22 by 20.
QPixmap SavedPicture();
QPixmap NotSavedPicture();
QIcon SavedIcon();
QIcon NotSavedIcon();

enum class ButtonPicture {
    AddFolder,
    AddDocument,
    Remove,
    Colors,
    Open,
    BuildTest,
    Build,
    BrowseOut,
    Window
};

/// The buttons' pictures and the window's icon.
QIcon ButtonIcon(ButtonPicture picture);

}  // namespace dendrix::ui
