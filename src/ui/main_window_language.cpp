// The main window's part of the language file: which line replaces which text, in the one
// order that decides what a file too short still changes.

#include "byte_text.h"
#include "language.h"
#include "main_window.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace dendrix::ui {

namespace {

// One line of the file holds the whole help text; "\n" (either case) breaks it.
QString HelpTextOf(QString line)
{
    return line.replace(QStringLiteral("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
}

}  // namespace

bool TForm1::LanguageFileExists() const
{
    return ui::LanguageFileExists(FAppDir);
}

void TForm1::ApplyLanguage()
{
    const LanguageFile lang = LoadLanguageFile(FAppDir);
    const auto text = [&lang](int n) { return ToQt(lang.line(n)); };
    MainMessages& m = FMessages;

    btnAddFolder->setText(text(7));
    btnAddDoc->setText(text(8));
    btnRemove->setText(text(9));
    GroupBox1->setTitle(text(10));
    lblTFRAME->setText(text(11));
    chkUSETEXTLINKS->setText(text(12));
    btnColors->setToolTip(text(13));
    GroupBox3->setTitle(text(14));
    btnNew->setText(text(15));
    btnOPEN->setToolTip(text(16));
    // Only until the saved state first changes; from then on the hint is line 70 or 71.
    btnSAVE->setToolTip(text(17));
    btnBuild_Test->setText(text(18));
    btnBuild->setText(text(19));
    btnBrowseOUT->setText(text(20));
    Memo1->setPlainText(HelpTextOf(text(21)));
    btnMoreHelp->setText(text(22));

    // The version first: the title is built from the new one. The window and application
    // titles shown now stay until a project command sets them from FTitle.
    FVersion = text(45);
    FTitle = text(44) + QLatin1Char(' ') + FVersion;

    m.NoItemsToBuild = text(47);
    m.SaveChangesTo = text(48);
    m.SaveChangesProject = text(49);

    lblLinkTarget->setText(text(51));
    // Entry 0 stands for the target frame: the next write of the frame name replaces this.
    boxTarget->setItemText(0, text(52));
    boxTarget->setItemText(1, text(53));
    lblInitialState->setText(text(54));
    boxOpenFolder->setItemText(0, text(55));
    boxOpenFolder->setItemText(1, text(56));
    lblImage->setText(text(57));
    // The label lies outside the visible area; the image box shows its text in its place.
    boxImg->lineEdit()->setPlaceholderText(lblImage->text());

    m.NewFolder = text(59);
    m.NewDocument = text(60);
    m.RootFolder = text(61);

    m.SameNode = text(63);
    m.CantDragRoot = text(64);
    m.ParentOntoChild = text(65);
    m.SelectFolder = text(66);
    m.NothingSelected = text(67);
    m.RemoveRoot = text(68);
    m.NoItemsToSave = text(69);
    m.SaveAsHint = text(70);
    m.SaveHint = text(71);
    m.NewerVersion = text(72);
    m.NotProjectFile = text(73);

    lblCaption->setText(text(75));
    lblLink->setText(text(76));
    GroupBox2->setTitle(text(77));

    mnuSave->setText(text(79));
    mnuSaveAs->setText(text(80));

    // Lines 81 and 82 are the colors dialog's. The import's lines came after them: a file
    // that ends before one keeps its built-in text, as older files do.
    if (lang.count() > 83) mnuImport->setText(text(83));
    if (lang.count() > 84) FChooseFolder = text(84);
}

}  // namespace dendrix::ui
