/*
 * Shows the project's colours, link decorations and web options in a tool window and applies each
 * change at once, with no OK step. A handler copies the document's current settings, changes one
 * field and hands the copy back; when the document signals settingsChanged, the widgets are loaded
 * from it again. Two flags keep these directions apart: updating_ marks a refresh, so the lists'
 * signals are not taken for choices, and editing_ marks a style edit begun here. Since texts vary
 * with the language and the contrast warning, the layout is computed again whenever either
 * changes.
 */
#include "colors_dialog.h"

#include "color_swatch.h"

#include "byte_text.h"
#include "editor_host.h"
#include "project_document.h"
#include "error_boundary.h"
#include "language.h"
#include "prompts.h"
#include "styles.h"
#include "updating_guard.h"

#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace dendrix::ui {

namespace {

QFont DialogFont()
{
    // The size is in pixels, like the coordinates of the layout, so text and places keep their
    // proportion.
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

// The width follows the text, which fitToTexts relies on when it measures the captions; the height
// stays, so the rows do not move.
void SetCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->resize(label->sizeHint().width(), label->height());
}

// The designed places, which a longer text may widen but never narrow.
constexpr int kDesignedWidth = 301;
// The x at which the constructor places the colour swatches; fitToTexts measures the shift from
// it, so the two must change together.
constexpr int kSwatchX = 119;
// The least width of a list, however short its entries are.
constexpr int kListWidth = 100;
// The space kept between the right edge of the lists and that of the frame.
constexpr int kFrameMargin = 11;
constexpr int kGap = 8;
// The property that holds a widget's first x. Shifts are added to it and not to the current x, so
// repeated layouts do not add up.
constexpr char kDesignedX[] = "designedX";

ColorSwatch* MakeSwatch(QWidget* parent, const char* name, TColor color, int x, int y)
{
    auto* swatch = new ColorSwatch(parent);
    swatch->setObjectName(QLatin1String(name));
    swatch->setGeometry(x, y, 20, 20);
    swatch->setColor(color);
    return swatch;
}

}  // namespace

// The document and the host are kept by reference and must outlive the window. Widgets are filled
// before their signals are connected, so adding the entries does not count as a choice.
ColorsDialog::ColorsDialog(ProjectDocument& document, EditorHost& host, QWidget* mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      document_(document),
      host_(host)
{
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(QStringLiteral("Colors and Styles"));
    setFont(DialogFont());
    // A starting size only; fitToTexts sets the final one.
    setFixedSize(kDesignedWidth, 276);

    frame_ = new QFrame(this);
    frame_->setObjectName(QStringLiteral("Frame1"));
    frame_->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame_->setGeometry(4, 1, 293, 200);

    colorsHeading_ = MakeLabel(frame_, "Label1", QStringLiteral("Colors"), 110, 14);
    stylesHeading_ = MakeLabel(frame_, "Label2", QStringLiteral("Styles"), 207, 14);
    for (QLabel* heading : {colorsHeading_, stylesHeading_}) {
        QFont font = heading->font();
        font.setUnderline(true);
        heading->setFont(font);
        heading->resize(heading->sizeHint().width(), 13);
    }

    backgroundLabel_ = MakeLabel(frame_, "lblBackground", QStringLiteral("Background:"), 19, 44);
    backSwatch_ = MakeSwatch(frame_, "panBackColor", clWhite, 119, 41);

    textLabel_ = MakeLabel(frame_, "lblText", QStringLiteral("Text:"), 19, 76);
    textSwatch_ = MakeSwatch(frame_, "panTextColor", clBlack, 119, 71);

    linkLabel_ = MakeLabel(frame_, "lblLink", QStringLiteral("Link:"), 19, 106);
    linkSwatch_ = MakeSwatch(frame_, "panLinkColor", clBlue, 119, 102);
    linkStyleBox_ = makeStyleList(frame_, "boxLinkStyle", 182, 99);

    visitedLinkLabel_ = MakeLabel(frame_, "lblVLink", QStringLiteral("Visited Link:"), 19, 136);
    visitedLinkSwatch_ = MakeSwatch(frame_, "panVisitedLinkColor", clBlue, 119, 133);
    visitedLinkStyleBox_ = makeStyleList(frame_, "boxVisitedLinkStyle", 181, 132);

    activatedLinkLabel_ = MakeLabel(frame_, "lblActivatedLink", QStringLiteral("Activated Link:"), 19, 168);
    activatedLinkSwatch_ = MakeSwatch(frame_, "panActivatedLinkColor", clRed, 119, 164);
    activatedLinkStyleBox_ = makeStyleList(frame_, "boxActivatedLinkStyle", 181, 163);

    noteLabel_ = MakeLabel(this, "lblNote", QStringLiteral("Note: most styles work in Internet Explorer only."),
                        8, 207);
    noteLabel_->setWordWrap(true);

    // The web options, below the note.
    rememberFoldersCheck_ = new QCheckBox(QStringLiteral("Remember open folders across pages"), this);
    rememberFoldersCheck_->setObjectName(QStringLiteral("chkRememberFolders"));
    rememberFoldersCheck_->setGeometry(8, 226, 285, 20);
    highlightCheck_ = new QCheckBox(QStringLiteral("Highlight the current page:"), this);
    highlightCheck_->setObjectName(QStringLiteral("chkHighlight"));
    highlightCheck_->setGeometry(8, 250, 200, 20);
    highlightSwatch_ = MakeSwatch(this, "panHighlightColor", kDefaultHighlight, 212, 250);
    // Stays disabled until showStyle finds a highlight colour in the document.
    highlightSwatch_->setEnabled(false);
    themeLabel_ = MakeLabel(this, "lblTheme", texts_.theme, 8, 276);
    themeBox_ = new QComboBox(this);
    themeBox_->setObjectName(QStringLiteral("boxTheme"));
    // In the order of the Theme values.
    themeBox_->addItems({texts_.classic, texts_.modern});
    themeBox_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    contrastLabel_ = MakeLabel(this, "lblContrast", QString(), 8, 300);
    contrastLabel_->setWordWrap(true);
    // A red that reads on the window's own background, light or dark.
    QPalette warning = contrastLabel_->palette();
    // White has lightness 255 and gets the dark red; black has 0 and gets the light one.
    const bool dark = warning.color(QPalette::Window).lightness() < 128;
    warning.setColor(QPalette::WindowText, dark ? QColor(0xFF, 0x8A, 0x80) : QColor(0xA0, 0x00, 0x00));
    contrastLabel_->setPalette(warning);

    // Recorded while the widgets still stand at their first places, before any layout can shift
    // them. The highlight swatch is left out because it is placed after its check box.
    for (QWidget* w : std::initializer_list<QWidget*>{
             colorsHeading_, stylesHeading_, backSwatch_, textSwatch_, linkSwatch_, visitedLinkSwatch_,
             activatedLinkSwatch_, linkStyleBox_, visitedLinkStyleBox_, activatedLinkStyleBox_})
        w->setProperty(kDesignedX, w->x());

    // Row by row, each colour before its decoration.
    const QList<QWidget*> order{backSwatch_,          textSwatch_,         linkSwatch_,          linkStyleBox_,
                                visitedLinkSwatch_,   visitedLinkStyleBox_, activatedLinkSwatch_,
                                activatedLinkStyleBox_, rememberFoldersCheck_, highlightCheck_, highlightSwatch_,
                                themeBox_};
    // Each call puts the second widget right after the first, so the pairs must be linked from
    // front to back.
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    // Every handler runs inside the error boundary and reports to the main window.
    const auto guarded = [this](auto handler) {
        // The handler is copied into the connection, so it does not depend on the constructor's
        // locals.
        return [this, handler] { RunGuarded(host_.prompts(), this, handler); };
    };
    for (ColorSwatch* swatch : {backSwatch_, textSwatch_, linkSwatch_, visitedLinkSwatch_, activatedLinkSwatch_,
                                highlightSwatch_})
        connect(swatch, &ColorSwatch::clicked, this, guarded([this, swatch] { pickColor(swatch); }));
    // The check boxes use clicked, which setChecked does not emit. The lists' currentIndexChanged
    // also fires when code changes the selection, which is why their handlers must test updating_.
    connect(rememberFoldersCheck_, &QCheckBox::clicked, this, guarded([this] { rememberFoldersClicked(); }));
    connect(highlightCheck_, &QCheckBox::clicked, this, guarded([this] { highlightClicked(); }));
    for (QComboBox* box : {linkStyleBox_, visitedLinkStyleBox_, activatedLinkStyleBox_})
        connect(box, &QComboBox::currentIndexChanged, this, guarded([this, box] { styleChosen(box); }));
    connect(themeBox_, &QComboBox::currentIndexChanged, this, guarded([this] { themeChosen(); }));
    connect(&document_, &ProjectDocument::settingsChanged, this, [this] {
        showStyle();
        showOptions();
    });

    // The designed places must be recorded by now, as showOptions can reach fitToTexts through
    // showContrast. The language file comes last, and its final layout runs even when there is no
    // file.
    showStyle();
    showOptions();
    applyLanguageFile();
}

QComboBox* ColorsDialog::makeStyleList(QWidget* parent, const char* name, int x, int y)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    // The document stores the index of the entry, so this order is part of the data: 0 is none, 1
    // underline, 2 overline and 3 line-through.
    box->addItems({QStringLiteral("none"), QStringLiteral("underline"), QStringLiteral("overline"),
                   QStringLiteral("line-through")});
    // The size hint follows the entries, also when a language file renames them.
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setGeometry(x, y, 100, 21);
    return box;
}

void ColorsDialog::applyLanguageFile()
{
    if (LanguageFileExists(host_.appDir()))
        RunGuarded(host_.prompts(), parentWidget(), [&] { ApplyLanguage(LoadLanguageFile(host_.appDir())); });
    // Also after a file too short: what it did replace must fit.
    fitToTexts();
}

void ColorsDialog::fitToTexts()
{
    // The colour column moves right only when a caption would reach its swatches.
    int captions = 0;
    // A caption at x = 19 that is 110 wide needs 19 + 110 + 8 = 137, so the swatches move 18 to
    // the right, from 119 to 137.
    for (QLabel* label : {backgroundLabel_, textLabel_, linkLabel_, visitedLinkLabel_, activatedLinkLabel_})
        captions = std::max(captions, label->x() + label->width() + kGap);
    const int swatchShift = std::max(0, captions - kSwatchX);
    for (QWidget* w : std::initializer_list<QWidget*>{colorsHeading_, backSwatch_, textSwatch_, linkSwatch_,
                                                      visitedLinkSwatch_, activatedLinkSwatch_})
        w->move(w->property(kDesignedX).toInt() + swatchShift, w->y());

    // The lists are as wide as their widest entry needs, and the frame holds them.
    int lists = 0;
    // The lists take the same shift as the swatches, and the rightmost edge among them decides the
    // frame's width.
    for (QComboBox* box : {linkStyleBox_, visitedLinkStyleBox_, activatedLinkStyleBox_}) {
        box->setGeometry(box->property(kDesignedX).toInt() + swatchShift, box->y(),
                         std::max(kListWidth, box->sizeHint().width()), box->height());
        lists = std::max(lists, box->x() + box->width());
    }
    stylesHeading_->move(stylesHeading_->property(kDesignedX).toInt() + swatchShift, stylesHeading_->y());
    // At the designed places the link list ends at 182 + 100 = 282, and with the margin of 11 that
    // is 293, just the designed width of the frame.
    const int frameWidth = std::max(kDesignedWidth - 8, lists + kFrameMargin);

    // The window takes the frame and the options; the note wraps within it.
    const int highlight = highlightCheck_->sizeHint().width() + 4 + highlightSwatch_->width();
    // The frame has 4 pixels on each side and the options have 8, hence 8 and 16.
    const int width = std::max({frameWidth + 8, rememberFoldersCheck_->sizeHint().width() + 16, highlight + 16});
    frame_->resize(frameWidth, frame_->height());
    const int inner = width - 16;
    // The height depends on the width because the note wraps, so the width must be settled first.
    // The frame's bottom pixel is 200 at its designed height, which puts the note at 207.
    noteLabel_->setGeometry(8, frame_->geometry().bottom() + 7, inner, noteLabel_->heightForWidth(inner));
    // The options keep their designed rows unless a note of several lines pushes them down.
    const int rowHeight = std::max(20, highlightCheck_->sizeHint().height());
    // A note 15 high ends at pixel 221 and leaves the row at 226; one 30 high ends at 236 and
    // moves it to 241.
    int y = std::max(226, noteLabel_->geometry().bottom() + 5);
    rememberFoldersCheck_->setGeometry(8, y, inner, rowHeight);
    y += rowHeight + 4;
    highlightCheck_->setGeometry(8, y, highlightCheck_->sizeHint().width(), rowHeight);
    // right() is the last pixel inside the check box, so adding 5 leaves the gap of 4 counted in
    // the width above.
    highlightSwatch_->move(highlightCheck_->geometry().right() + 5,
                            y + (rowHeight - highlightSwatch_->height()) / 2);
    // The theme, then the contrast warning when there is one.
    y += rowHeight + 4;
    // The list may be taller than a check box row; the label is centred on whichever height wins.
    const int themeHeight = std::max(rowHeight, themeBox_->sizeHint().height());
    themeLabel_->setGeometry(8, y + (themeHeight - themeLabel_->sizeHint().height()) / 2,
                             themeLabel_->sizeHint().width(), themeLabel_->sizeHint().height());
    themeBox_->setGeometry(themeLabel_->geometry().right() + 1 + kGap, y,
                           std::max(kListWidth, themeBox_->sizeHint().width()), themeHeight);
    y += themeHeight;
    contrastLabel_->setVisible(!contrastLabel_->text().isEmpty());
    // Tells whether the label would show along with the window. isVisible() would be false while
    // the window is still hidden, and the warning would get no room.
    if (contrastLabel_->isVisibleTo(this)) {
        contrastLabel_->setGeometry(8, y + 4, inner, contrastLabel_->heightForWidth(inner));
        y = contrastLabel_->geometry().bottom() + 1;
    }
    // The fixed size also keeps the user from resizing the window, so the layout needs no resize
    // handling.
    setFixedSize(width, y + 6);
}

void ColorsDialog::showStyle()
{
    const StyleSettings& s = document_.style();
    backSwatch_->setColor(s.BackColor);
    textSwatch_->setColor(s.TextColor);
    linkSwatch_->setColor(s.LinkColor);
    visitedLinkSwatch_->setColor(s.VisitedLinkColor);
    activatedLinkSwatch_->setColor(s.ActivatedLinkColor);
    // Turned off here, the highlight swatch keeps the colour it had, for turning it on again.
    if (s.HighlightColor || !editing_) highlightSwatch_->setColor(s.HighlightColor.value_or(kDefaultHighlight));
    // A disabled swatch gets no clicks, so a highlight colour can be picked only while the
    // highlight is on.
    highlightSwatch_->setEnabled(s.HighlightColor.has_value());

    // Needed for the lists below: without it, showing a stored decoration would come back through
    // styleChosen as a new edit.
    UpdatingGuard guard(updating_);
    highlightCheck_->setChecked(s.HighlightColor.has_value());
    // A decoration outside 0..3 leaves its list without selection.
    const auto select = [](QComboBox* box, std::int32_t index) {
        // For example, 3 selects line-through, while 7 or -1 clears the selection.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    select(linkStyleBox_, s.LinkStyle);
    select(visitedLinkStyleBox_, s.VisitedLinkStyle);
    select(activatedLinkStyleBox_, s.ActivatedLinkStyle);
}

void ColorsDialog::showOptions()
{
    // Setting the theme list would otherwise reach themeChosen and edit the document during a
    // refresh.
    UpdatingGuard guard(updating_);
    rememberFoldersCheck_->setChecked(document_.options().RememberFolders);
    themeBox_->setCurrentIndex(document_.settings().web.theme == Theme::Modern ? 1 : 0);
    showContrast();
}

void ColorsDialog::showContrast()
{
    // Pairs are named by the captions on screen, so the warning speaks the window's language; the
    // colon that ends a caption is dropped.
    const auto name = [this](ColorRole role) {
        const QLabel* label = role == ColorRole::Background      ? backgroundLabel_
                              : role == ColorRole::Text          ? textLabel_
                              : role == ColorRole::Link          ? linkLabel_
                              : role == ColorRole::VisitedLink   ? visitedLinkLabel_
                              : role == ColorRole::ActivatedLink ? activatedLinkLabel_
                                                                 : nullptr;
        // A role with no caption of its own goes by the current page's text.
        if (!label) return texts_.currentPage;
        QString text = label->text().trimmed();
        if (text.endsWith(QLatin1Char(':'))) text.chop(1);
        return text;
    };
    QStringList pairs;
    // A ratio of 3.998 becomes 399.8, is cut to 399 and shows as 3.99. With no pairs the text
    // stays empty, which makes fitToTexts hide the label.
    for (const ColorPair& pair : LowContrastPairs(document_.style(), document_.settings().web.theme))
        // Cut, not rounded: 3.998 must not read as the 4.00 it fails to reach.
        pairs << texts_.contrastPair.arg(name(pair.fore), name(pair.back),
                                         locale_.toString(std::floor(pair.ratio * 100) / 100, 'f', 2));
    const QString text = pairs.isEmpty() ? QString() : texts_.lowContrast.arg(pairs.join(QStringLiteral("; ")));
    // The same warning needs no new layout; a changed one can take more or fewer lines, so the
    // window is fitted again.
    if (text == contrastLabel_->text()) return;
    contrastLabel_->setText(text);
    fitToTexts();
}

void ColorsDialog::themeChosen()
{
    // Index -1 means that no entry is selected, which is no theme to store.
    if (updating_ || themeBox_->currentIndex() < 0) return;
    // The whole settings are copied so that the edit carries every other field unchanged.
    ProjectSettings settings = document_.settings();
    settings.web.theme = themeBox_->currentIndex() == 1 ? Theme::Modern : Theme::Classic;
    document_.editSettings(settings, tr("Theme"));
}

void ColorsDialog::keyPressEvent(QKeyEvent* event)
{
    // A tool window has no Cancel button; Esc closes it, as it would a dialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        // Hiding keeps the window object, so it goes on following the document and can be shown
        // again.
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// While the flag is set, a refresh without a highlight leaves the highlight swatch's colour alone;
// a refresh from elsewhere puts the default there.
void ColorsDialog::edit(const StyleSettings& style)
{
    editing_ = true;
    struct Done {
        bool& flag;
        // A destructor resets the flag, so it is cleared also when editStyle throws; left on,
        // later changes from elsewhere would be treated as edits made here.
        ~Done() { flag = false; }
    } done{editing_};
    document_.editStyle(style);
}

void ColorsDialog::ApplyLanguage(const LanguageFile& lang)
{
    const auto text = [&lang](int n) { return LanguageText(lang, n); };
    SetCaption(colorsHeading_, text(30));
    SetCaption(stylesHeading_, text(31));
    SetCaption(backgroundLabel_, text(32));
    SetCaption(textLabel_, text(33));
    SetCaption(linkLabel_, text(34));
    SetCaption(visitedLinkLabel_, text(35));
    SetCaption(activatedLinkLabel_, text(36));
    // Only the shown texts change: the selected entry, and so its keyword, stays.
    for (int entry = 0; entry < 4; ++entry) {
        const QString entryText = text(37 + entry);
        for (QComboBox* box : {linkStyleBox_, visitedLinkStyleBox_, activatedLinkStyleBox_})
            box->setItemText(entry, entryText);
    }
    SetCaption(noteLabel_, text(41));
    setWindowTitle(text(42));
    if (lang.count() > 81) rememberFoldersCheck_->setText(text(81));
    if (lang.count() > 82) highlightCheck_->setText(text(82));
    texts_.apply(lang);
    // The locale writes the ratios in the warning, so it must be set before showContrast below. A
    // blank line keeps the locale in force.
    if (lang.count() > 115 && !text(115).trimmed().isEmpty()) locale_ = QLocale(text(115).trimmed());
    themeLabel_->setText(texts_.theme);
    themeBox_->setItemText(0, texts_.classic);
    themeBox_->setItemText(1, texts_.modern);
    // With the old text gone, showContrast sees any warning as changed and rebuilds it with the
    // new captions. When there is none it returns early, and applyLanguageFile does the layout.
    contrastLabel_->clear();
    showContrast();
}

void ColorsDialog::showCentredOver(QWidget* mainWindow)
{
    const auto centre = [this, mainWindow] {
        // With a main window 300 wide and this one 301, the offset is -1 / 2 = 0, not -1.
        const QRect main = mainWindow->frameGeometry();
        const QRect own = frameGeometry();
        // C++ division truncates toward zero, as the placement asks.
        move(main.x() + (main.width() - own.width()) / 2, main.y() + (main.height() - own.height()) / 2);
    };
    centre();
    // Taken before show(), so a frame that grows by its title bar and borders is noticed and
    // centred again.
    const QSize before = frameGeometry().size();
    show();
    // The frame's size is known only once the window is shown the first time.
    if (frameGeometry().size() != before) centre();
    // Brings the window forward also when it was open already, where show() changes nothing.
    raise();
    activateWindow();
}

void ColorsDialog::pickColor(ColorSwatch* swatch)
{
    const std::optional<QColor> picked = host_.prompts().pickColor(this, ToQColor(swatch->color()));
    // No value means that no colour was confirmed, so nothing is edited.
    if (!picked) return;
    // Every confirmation counts as an edit, also when the colour is the same.
    const TColor color = FromQColor(*picked);
    // Copied after the picker has closed, so the edit starts from the document as it is then and
    // not as it was when the picker opened.
    StyleSettings style = document_.style();
    if (swatch == backSwatch_) style.BackColor = color;
    if (swatch == textSwatch_) style.TextColor = color;
    if (swatch == linkSwatch_) style.LinkColor = color;
    if (swatch == visitedLinkSwatch_) style.VisitedLinkColor = color;
    if (swatch == activatedLinkSwatch_) style.ActivatedLinkColor = color;
    if (swatch == highlightSwatch_) style.HighlightColor = color;
    // The swatch is not recoloured here; it follows when the document reports the change.
    edit(style);
}

void ColorsDialog::styleChosen(QComboBox* box)
{
    // Set while showStyle selects entries, so only the user's choices get past this point.
    if (updating_) return;
    StyleSettings style = document_.style();
    if (box == linkStyleBox_) style.LinkStyle = box->currentIndex();
    if (box == visitedLinkStyleBox_) style.VisitedLinkStyle = box->currentIndex();
    if (box == activatedLinkStyleBox_) style.ActivatedLinkStyle = box->currentIndex();
    edit(style);
}

void ColorsDialog::rememberFoldersClicked()
{
    if (updating_) return;
    GlobalOptions options = document_.options();
    options.RememberFolders = rememberFoldersCheck_->isChecked();
    // This option is not part of the style, so it goes to the document directly and not through
    // edit().
    document_.editOptions(options);
}

void ColorsDialog::highlightClicked()
{
    if (updating_) return;
    StyleSettings style = document_.style();
    // Turning the highlight on stores the colour the swatch still shows, so turning it off and on
    // again brings the same colour back.
    if (highlightCheck_->isChecked())
        style.HighlightColor = highlightSwatch_->color();
    else
        style.HighlightColor.reset();
    edit(style);
}

}  // namespace dendrix::ui
