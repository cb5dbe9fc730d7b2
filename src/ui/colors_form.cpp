/*
 * Builds the colours window and turns what the user does in it into style settings, CSS lines and
 * calls to the host. The constructor places the controls at fixed positions, connects them and
 * ends in FormCreate, which applies the language file and then stretches the layout to its texts.
 * The controls themselves hold the current settings: styleSettings() reads them back, and shown_
 * keeps the last reading so that an edit can hand the host the state before it. A style edit
 * refreshes txtCSS and shown_ first and calls the host last. Loading settings runs under the main
 * window's updating flag, which keeps it from counting as an edit.
 */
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
    // The layout is given in pixels, so the font is too; a point size would grow with the screen's
    // resolution and outrun the fixed positions.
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

// Fits the width to the new text but leaves the height alone, so the underlined headings keep the
// 13 pixels the constructor gives them.
void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->resize(label->sizeHint().width(), label->height());
}

// The designed places, which a longer text may widen but never narrow.
constexpr int kDesignedWidth = 301;
// Must equal the x the constructor gives the five swatches in the frame, since FitToTexts measures
// against it how far a caption reaches.
constexpr int kSwatchX = 119;
constexpr int kListWidth = 100;
// Space between the lists and the frame's right edge: 182 + 100 + 11 gives the designed frame
// width of 293, which is kDesignedWidth - 8.
constexpr int kFrameMargin = 11;
constexpr int kGap = 8;
// Names the dynamic property that holds a control's original x, so that FitToTexts shifts from
// there and repeated runs do not add up.
constexpr char kDesignedX[] = "designedX";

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
    setFixedSize(kDesignedWidth, 276);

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
                        8, 207);
    lblNote->setWordWrap(true);

    // The web options, below the note.
    chkRememberFolders = new QCheckBox(QStringLiteral("Remember open folders across pages"), this);
    chkRememberFolders->setObjectName(QStringLiteral("chkRememberFolders"));
    chkRememberFolders->setGeometry(8, 226, 285, 20);
    chkHighlight = new QCheckBox(QStringLiteral("Highlight the current page:"), this);
    chkHighlight->setObjectName(QStringLiteral("chkHighlight"));
    chkHighlight->setGeometry(8, 250, 200, 20);
    panHighlightColor = MakeSwatch(this, "panHighlightColor", kDefaultHighlight, 212, 250);
    // Matches the check box, which starts unticked; chkHighlightClick and setStyleSettings keep
    // the two in step afterwards.
    panHighlightColor->setEnabled(false);

    // Has to happen before FormCreate, whose FitToTexts reads these values; a property never set
    // would read as 0 and send its control to the left edge.
    for (QWidget* w : std::initializer_list<QWidget*>{
             Label1, Label2, panBackColor, panTextColor, panLinkColor, panVisitedLinkColor,
             panActivatedLinkColor, boxLinkStyle, boxVisitedLinkStyle, boxActivatedLinkStyle})
        w->setProperty(kDesignedX, w->x());

    // Each call puts its second widget right after its first, so the chain is built from front to
    // back.
    setTabOrder(boxLinkStyle, boxVisitedLinkStyle);
    setTabOrder(boxVisitedLinkStyle, boxActivatedLinkStyle);
    setTabOrder(boxActivatedLinkStyle, chkRememberFolders);
    setTabOrder(chkRememberFolders, chkHighlight);

    for (ColorSwatch* swatch :
         {panBackColor, panTextColor, panLinkColor, panVisitedLinkColor, panActivatedLinkColor})
        connect(swatch, &ColorSwatch::clicked, this, &TfrmColors::panBackColorClick);
    connect(panHighlightColor, &ColorSwatch::clicked, this, &TfrmColors::panBackColorClick);
    // setChecked does not emit clicked, so these two slots answer to the user and not to settings
    // being loaded.
    connect(chkRememberFolders, &QCheckBox::clicked, this, &TfrmColors::chkRememberFoldersClick);
    connect(chkHighlight, &QCheckBox::clicked, this, &TfrmColors::chkHighlightClick);
    // currentIndexChanged also fires when code changes the selection, which is why its slot tests
    // the updating flag.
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
    // The size hint follows the entries, also when a language file renames them.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setGeometry(x, y, 100, 21);
    return box;
}

// Brings the new controls to a consistent first state: the selections, then shown_ and txtCSS
// taken from them, then the language texts, and the layout last because it measures those texts.
// The signals are already connected here, so a selection changed without the guard would reach the
// host as an edit.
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

    // Without a language file the built-in texts stay. A missing line throws out of ApplyLanguage;
    // RunGuarded takes the error, so the layout step below still runs.
    if (LanguageFileExists(host_.appDir()))
        RunGuarded(host_.prompts(), parentWidget(), [&] { ApplyLanguage(LoadLanguageFile(host_.appDir())); });
    // Also after a file too short: what it did replace must fit.
    FitToTexts();
}

void TfrmColors::FitToTexts()
{
    // The colour column moves right only when a caption would reach its swatches.
    int captions = 0;
    for (QLabel* label : {lblBackground, lblText, lblLink, lblVLink, lblActivatedLink})
        captions = std::max(captions, label->x() + label->width() + kGap);
    // A caption at x 19 that is 100 wide needs 19 + 100 + 8 = 127, so the columns to its right
    // move by 127 - 119 = 8. Up to a width of 92 the shift is 0.
    const int swatchShift = std::max(0, captions - kSwatchX);
    for (QWidget* w : std::initializer_list<QWidget*>{Label1, panBackColor, panTextColor, panLinkColor,
                                                      panVisitedLinkColor, panActivatedLinkColor})
        w->move(w->property(kDesignedX).toInt() + swatchShift, w->y());

    // The lists are as wide as their widest entry needs, and the frame holds them.
    int lists = 0;
    for (QComboBox* box : {boxLinkStyle, boxVisitedLinkStyle, boxActivatedLinkStyle}) {
        // Position and width both start from the designed values, not the present ones, so a later
        // run with shorter texts would give the space back.
        box->setGeometry(box->property(kDesignedX).toInt() + swatchShift, box->y(),
                         std::max(kListWidth, box->sizeHint().width()), box->height());
        lists = std::max(lists, box->x() + box->width());
    }
    Label2->move(Label2->property(kDesignedX).toInt() + swatchShift, Label2->y());
    // With a shift of 8 the first list runs from 190 to 290, which makes the frame 301 wide and
    // the window at least 309; without a shift they are 293 and 301.
    const int frameWidth = std::max(kDesignedWidth - 8, lists + kFrameMargin);

    // The window takes the frame and the options; the note wraps within it.
    const int highlight = chkHighlight->sizeHint().width() + 4 + panHighlightColor->width();
    const int width = std::max({frameWidth + 8, chkRememberFolders->sizeHint().width() + 16, highlight + 16});
    frame_->resize(frameWidth, frame_->height());
    const int inner = width - 16;
    // bottom() is the last row inside the frame, 1 + 200 - 1 = 200, so an unchanged frame puts the
    // note at 207, as the constructor does.
    lblNote->setGeometry(8, frame_->geometry().bottom() + 7, inner, lblNote->heightForWidth(inner));
    // The options keep their designed rows unless a note of several lines pushes them down.
    const int rowHeight = std::max(20, chkHighlight->sizeHint().height());
    // A note 13 high ends at row 219, and 224 is less than 226, so the options stay put. At 26
    // high it ends at 232 and they start at 237.
    int y = std::max(226, lblNote->geometry().bottom() + 5);
    chkRememberFolders->setGeometry(8, y, inner, rowHeight);
    y += rowHeight + 4;
    chkHighlight->setGeometry(8, y, chkHighlight->sizeHint().width(), rowHeight);
    // right() is the last column inside the check box, so adding 5 leaves the gap of 4 that the
    // width above allows for.
    panHighlightColor->move(chkHighlight->geometry().right() + 5,
                            y + (rowHeight - panHighlightColor->height()) / 2);
    // With rows 20 high starting at 226, the second begins at 250 and the height is 250 + 20 + 6 =
    // 276, the constructor's value.
    setFixedSize(width, y + rowHeight + 6);
}

// Reads the controls afresh on each call. shown_ is a copy of such a reading, so code here that
// changes a style control must refresh it.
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
    // With the box off the field stays empty while the swatch keeps its colour, so ticking the box
    // again brings that colour back.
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
    // Settings without a highlight reset the swatch to the default, so the colour of the settings
    // shown before does not linger.
    panHighlightColor->setColor(s.HighlightColor.value_or(kDefaultHighlight));
    panHighlightColor->setEnabled(s.HighlightColor.has_value());

    // Needed for the lists: each changed selection would otherwise be reported to the host as an
    // edit, with the other lists still holding old values.
    UpdatingGuard guard(host_.updatingFlag());
    chkHighlight->setChecked(s.HighlightColor.has_value());
    const auto select = [](QComboBox* box, std::int32_t index) {
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    select(boxLinkStyle, s.LinkStyle);
    select(boxVisitedLinkStyle, s.VisitedLinkStyle);
    select(boxActivatedLinkStyle, s.ActivatedLinkStyle);
    // Read back from the controls, not copied from `s`: a list value of 7 is held as -1, just as
    // the next reading will give it.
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
    // Qualified because the plain name would find this method and not the free function that makes
    // the lines.
    txtCSS = dendrix::RebuildCss(styleSettings());
}

// Changes texts and label widths only. Columns, lists and window size stay as they are until
// FitToTexts runs, so it has to follow.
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
    // Measures both frames anew on each call. A main window 1000 wide and a dialog 301 wide give
    // an offset of 349; a main window 300 wide gives -1 / 2 = 0.
    const auto centre = [this, mainWindow] {
        const QRect main = mainWindow->frameGeometry();
        const QRect own = frameGeometry();
        // C++ division truncates toward zero, as the placement asks.
        move(main.x() + (main.width() - own.width()) / 2, main.y() + (main.height() - own.height()) / 2);
    };
    centre();
    // Placing the window before show() makes it appear near its final spot; this size then tells
    // whether title bar and borders have changed the frame and a second placing is due.
    const QSize before = frameGeometry().size();
    show();
    // The frame's size is known only once the window is shown the first time.
    if (frameGeometry().size() != before) centre();
    raise();
    activateWindow();
}

void TfrmColors::panBackColorClick()
{
    // sender() is set only while a signal is being delivered, so calling this slot directly does
    // nothing.
    auto* swatch = qobject_cast<ColorSwatch*>(sender());
    if (!swatch) return;
    const std::optional<QColor> picked = host_.prompts().pickColor(this, ToQColor(swatch->color()));
    if (!picked) return;
    // Every confirmation counts as an edit, also when the colour is the same.
    const StyleSettings before = shown_;
    swatch->setColor(FromQColor(*picked));
    RebuildCss();
    shown_ = styleSettings();
    // Comes last, when controls, txtCSS and shown_ agree: the host receives the old settings and
    // can read the new ones from the dialog.
    host_.StyleSettingsEdited(before);
}

// The list already holds its new entry when this runs, so the old settings can come only from
// shown_. Which list changed does not matter, since styleSettings() reads all three.
void TfrmColors::boxLinkStyleChange()
{
    if (host_.updatingFlag()) return;
    RebuildCss();
    const StyleSettings before = shown_;
    shown_ = styleSettings();
    host_.StyleSettingsEdited(before);
}

// This option is not part of StyleSettings, so txtCSS and shown_ stay as they are and the host is
// given no old value.
void TfrmColors::chkRememberFoldersClick()
{
    if (host_.updatingFlag()) return;
    host_.RememberFoldersEdited();
}

void TfrmColors::chkHighlightClick()
{
    if (host_.updatingFlag()) return;
    // While the box is off styleSettings() ignores this swatch, so a colour picked then would be
    // reported as an edit that changes nothing.
    panHighlightColor->setEnabled(chkHighlight->isChecked());
    RebuildCss();
    const StyleSettings before = shown_;
    shown_ = styleSettings();
    host_.StyleSettingsEdited(before);
}

}  // namespace dendrix::ui
