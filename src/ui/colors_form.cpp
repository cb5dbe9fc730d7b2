#include "colors_form.h"

#include "color_swatch.h"

#include "byte_text.h"
#include "editor_host.h"
#include "error_boundary.h"
#include "language.h"
#include "prompts.h"
#include "styles.h"
#include "updating_guard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>

namespace dendrix::ui {

namespace {

QFont DialogFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    return font;
}

// Labels size themselves to their text, keeping their place (the text is never taken as markup).
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->move(x, y);
    label->resize(label->sizeHint());
    return label;
}

void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->resize(label->sizeHint().width(), label->height());
}

// A light yellow that dark text reads well on, until the author picks another.
constexpr TColor kDefaultHighlight = 0x99F0FF;

ColorSwatch* MakeSwatch(QWidget* parent, const char* name, TColor color, int x, int y)
{
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(QLatin1String(name));
    swatch->setGeometry(x, y, 20, 20);
    swatch->setColor(color);
    return swatch;
}

}  // namespace

TfrmColors::TfrmColors(QWidget* mainWindow, EditorHost& host)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host)
{
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(QStringLiteral("Colors and Styles"));
    setFont(DialogFont());
    setFixedSize(301, 276);

    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame_->setGeometry(4, 1, 293, 200);

    Label1 = MakeLabel(frame_, "Label1", QStringLiteral("Colors"), 110, 14);
    Label2 = MakeLabel(frame_, "Label2", QStringLiteral("Styles"), 207, 14);
    for (QLabel* heading : {Label1, Label2}) {
        QFont font = heading->font();
        font.setUnderline(true);
        heading->setFont(font);
        heading->resize(heading->sizeHint().width(), 13);
    }

    lblBackground = MakeLabel(frame_, "lblBackground", QStringLiteral("Background:"), 19, 44);
    panBackColor = MakeSwatch(frame_, "panBackColor", clWhite, 119, 41);

    lblText = MakeLabel(frame_, "lblText", QStringLiteral("Text:"), 19, 76);
    panTextColor = MakeSwatch(frame_, "panTextColor", clBlack, 119, 71);

    lblLink = MakeLabel(frame_, "lblLink", QStringLiteral("Link:"), 19, 106);
    panLinkColor = MakeSwatch(frame_, "panLinkColor", clBlue, 119, 102);
    boxLinkStyle = makeStyleList(frame_, "boxLinkStyle", 182, 99);

    lblVLink = MakeLabel(frame_, "lblVLink", QStringLiteral("Visited Link:"), 19, 136);
    panVisitedLinkColor = MakeSwatch(frame_, "panVisitedLinkColor", clBlue, 119, 133);
    boxVisitedLinkStyle = makeStyleList(frame_, "boxVisitedLinkStyle", 181, 132);

    lblActivatedLink = MakeLabel(frame_, "lblActivatedLink", QStringLiteral("Activated Link:"), 19, 168);
    panActivatedLinkColor = MakeSwatch(frame_, "panActivatedLinkColor", clRed, 119, 164);
    boxActivatedLinkStyle = makeStyleList(frame_, "boxActivatedLinkStyle", 181, 163);

    lblNote = MakeLabel(this, "lblNote", QStringLiteral("Note: most styles work in Internet Explorer only."),
                        41, 207);

    // The web options, below the note.
    chkRememberFolders = new QCheckBox(QStringLiteral("Remember open folders across pages"), this);
    chkRememberFolders->setObjectName(QStringLiteral("chkRememberFolders"));
    chkRememberFolders->setGeometry(8, 226, 285, 20);
    chkHighlight = new QCheckBox(QStringLiteral("Highlight the current page:"), this);
    chkHighlight->setObjectName(QStringLiteral("chkHighlight"));
    chkHighlight->setGeometry(8, 250, 200, 20);
    panHighlightColor = MakeSwatch(this, "panHighlightColor", kDefaultHighlight, 212, 250);
    panHighlightColor->setEnabled(false);

    setTabOrder(boxLinkStyle, boxVisitedLinkStyle);
    setTabOrder(boxVisitedLinkStyle, boxActivatedLinkStyle);
    setTabOrder(boxActivatedLinkStyle, chkRememberFolders);
    setTabOrder(chkRememberFolders, chkHighlight);

    for (ColorSwatch* swatch :
         {panBackColor, panTextColor, panLinkColor, panVisitedLinkColor, panActivatedLinkColor})
        connect(swatch, &ColorSwatch::clicked, this, &TfrmColors::panBackColorClick);
    connect(panHighlightColor, &ColorSwatch::clicked, this, &TfrmColors::panBackColorClick);
    connect(chkRememberFolders, &QCheckBox::clicked, this, &TfrmColors::chkRememberFoldersClick);
    connect(chkHighlight, &QCheckBox::clicked, this, &TfrmColors::chkHighlightClick);
    for (QComboBox* box : {boxLinkStyle, boxVisitedLinkStyle, boxActivatedLinkStyle})
        connect(box, &QComboBox::currentIndexChanged, this, &TfrmColors::boxLinkStyleChange);

    FormCreate();
}

QComboBox* TfrmColors::makeStyleList(QWidget* parent, const char* name, int x, int y)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->addItems({QStringLiteral("none"), QStringLiteral("underline"), QStringLiteral("overline"),
                   QStringLiteral("line-through")});
    box->setGeometry(x, y, 100, 21);
    return box;
}

void TfrmColors::FormCreate()
{
    {
        // The dialog has no guard of its own; it borrows the main window's.
        UpdatingGuard guard(host_.updatingFlag());
        for (QComboBox* box : {boxLinkStyle, boxVisitedLinkStyle, boxActivatedLinkStyle})
            box->setCurrentIndex(0);
    }
    shown_ = styleSettings();
    RebuildCss();

    if (!LanguageFileExists(host_.appDir())) return;
    RunGuarded(host_.prompts(), parentWidget(), [&] { ApplyLanguage(LoadLanguageFile(host_.appDir())); });
}

StyleSettings TfrmColors::styleSettings() const
{
    StyleSettings s;
    s.BackColor = panBackColor->color();
    s.TextColor = panTextColor->color();
    s.LinkColor = panLinkColor->color();
    s.VisitedLinkColor = panVisitedLinkColor->color();
    s.ActivatedLinkColor = panActivatedLinkColor->color();
    s.LinkStyle = boxLinkStyle->currentIndex();
    s.VisitedLinkStyle = boxVisitedLinkStyle->currentIndex();
    s.ActivatedLinkStyle = boxActivatedLinkStyle->currentIndex();
    if (chkHighlight->isChecked()) s.HighlightColor = panHighlightColor->color();
    return s;
}

void TfrmColors::setStyleSettings(const StyleSettings& s)
{
    panBackColor->setColor(s.BackColor);
    panTextColor->setColor(s.TextColor);
    panLinkColor->setColor(s.LinkColor);
    panVisitedLinkColor->setColor(s.VisitedLinkColor);
    panActivatedLinkColor->setColor(s.ActivatedLinkColor);
    panHighlightColor->setColor(s.HighlightColor.value_or(kDefaultHighlight));
    panHighlightColor->setEnabled(s.HighlightColor.has_value());

    UpdatingGuard guard(host_.updatingFlag());
    chkHighlight->setChecked(s.HighlightColor.has_value());
    const auto select = [](QComboBox* box, std::int32_t index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    select(boxLinkStyle, s.LinkStyle);
    select(boxVisitedLinkStyle, s.VisitedLinkStyle);
    select(boxActivatedLinkStyle, s.ActivatedLinkStyle);
    shown_ = styleSettings();
}

bool TfrmColors::rememberFolders() const
{
    return chkRememberFolders->isChecked();
}

void TfrmColors::setRememberFolders(bool on)
{
    UpdatingGuard guard(host_.updatingFlag());
    chkRememberFolders->setChecked(on);
}

void TfrmColors::RebuildCss()
{
    txtCSS = dendrix::RebuildCss(styleSettings());
}

void TfrmColors::ApplyLanguage(const LanguageFile& lang)
{
    const auto text = [&lang](int n) { return ToQt(lang.line(n)); };
    SetCaption(Label1, text(30));
    SetCaption(Label2, text(31));
    SetCaption(lblBackground, text(32));
    SetCaption(lblText, text(33));
    SetCaption(lblLink, text(34));
    SetCaption(lblVLink, text(35));
    SetCaption(lblActivatedLink, text(36));
    // Only the shown texts change: the selected entry, and so its keyword, stays.
    for (int entry = 0; entry < 4; ++entry) {
        const QString entryText = text(37 + entry);
        for (QComboBox* box : {boxLinkStyle, boxVisitedLinkStyle, boxActivatedLinkStyle})
            box->setItemText(entry, entryText);
    }
    SetCaption(lblNote, text(41));
    setWindowTitle(text(42));
    if (lang.count() > 81) chkRememberFolders->setText(text(81));
    if (lang.count() > 82) chkHighlight->setText(text(82));
}

void TfrmColors::ShowCentredOver(QWidget* mainWindow)
{
    const auto centre = [this, mainWindow] {
        const QRect main = mainWindow->frameGeometry();
        const QRect own = frameGeometry();
        // C++ division truncates toward zero, as the placement asks.
        move(main.x() + (main.width() - own.width()) / 2, main.y() + (main.height() - own.height()) / 2);
    };
    centre();
    const QSize before = frameGeometry().size();
    show();
    // The frame's size is known only once the window is shown the first time.
    if (frameGeometry().size() != before) centre();
    raise();
    activateWindow();
}

void TfrmColors::panBackColorClick()
{
    auto* swatch = qobject_cast<ColorSwatch*>(sender());
    if (!swatch) return;
    const std::optional<QColor> picked = host_.prompts().pickColor(this, ToQColor(swatch->color()));
    if (!picked) return;
    // Every confirmation counts as an edit, also when the colour is the same.
    const StyleSettings before = shown_;
    swatch->setColor(FromQColor(*picked));
    RebuildCss();
    shown_ = styleSettings();
    host_.StyleSettingsEdited(before);
}

void TfrmColors::boxLinkStyleChange()
{
    if (host_.updatingFlag()) return;
    RebuildCss();
    const StyleSettings before = shown_;
    shown_ = styleSettings();
    host_.StyleSettingsEdited(before);
}

void TfrmColors::chkRememberFoldersClick()
{
    if (host_.updatingFlag()) return;
    host_.RememberFoldersEdited();
}

void TfrmColors::chkHighlightClick()
{
    if (host_.updatingFlag()) return;
    panHighlightColor->setEnabled(chkHighlight->isChecked());
    RebuildCss();
    const StyleSettings before = shown_;
    shown_ = styleSettings();
    host_.StyleSettingsEdited(before);
}

}  // namespace dendrix::ui
