#pragma once

#include <QIcon>
#include <QPixmap>

namespace dendrix::ui {

/// The tree's images, 16 by 22, by image index: 0 closed folder, 1 open folder, 2 document.
/// Any other index is a folder too and shows the closed folder.
const QPixmap& NodeImage(int imageIndex);

/// The saved indicator's two pictures, 22 by 20.
QPixmap SavedPicture();
QPixmap NotSavedPicture();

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

/// The buttons' pictures, drawn here rather than shipped as files.
QIcon ButtonIcon(ButtonPicture picture);

}  // namespace dendrix::ui
