/*
 * Shows a node's fields and sends the user's changes to the tree editor. showNode fills the
 * widgets with updating_ set, and the change handlers return at once while it is set, so showing a
 * node writes nothing. Text fields write with the document's current typing step, which lets a run
 * of keystrokes merge into one undo step; the two lists end that run and write separate steps. The
 * panel keeps no node and passes none on, so the node shown has to be the one the editor has
 * selected.
 */
#include "property_panel.h"

#include "added_texts.h"
#include "byte_text.h"
#include "edit_keys.h"
#include "error_boundary.h"
#include "errors.h"
#include "field_text.h"
#include "integer.h"
#include "node_tree.h"
#include "project_document.h"
#include "prompts.h"
#include "site_links.h"
#include "tree_editor.h"
#include "updating_guard.h"
#include "widget_factory.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace dendrix::ui {

namespace {

// Names of replacement images are looked up from 1 up to the first gap, below this.
constexpr int kImageScanLimit = 10000;

// The list index a stored value names, or -1 for no item. In a list of two, "1" gives 1, while "2"
// and "x" give -1.
int ItemIndexOf(const std::string& text, int count)
{
    std::int32_t value = 0;
    return TryParseDecimal(text, value) && value >= 0 && value < count ? value : -1;
}

}  // namespace

// The signals are connected after the lists are filled and the fields disabled, so building the
// panel writes nothing. The site folder comes as a function and is asked for at each browse, so a
// changed setting is seen.
PropertyPanel::PropertyPanel(ProjectDocument& document, TreeEditor& editor, Prompts& prompts,
                             const QString& appDir, const AddedTexts& texts, std::function<QString()> siteFolder,
                             QWidget* parent)
    : QGroupBox(tr(" Properties "), parent),
      document_(document),
      editor_(editor),
      prompts_(prompts),
      appDir_(appDir),
      texts_(texts),
      siteFolder_(std::move(siteFolder))
{
    PlaceGroup(this, "GroupBox1", {247, 47, 331, 145});
    captionLabel_ = MakeLabel(this, "lblCaption", tr("Caption:"), {8, 25});
    captionEdit_ = MakeEdit(this, "txtCaption", {84, 21, 239, 21});
    linkLabel_ = MakeLabel(this, "lblLink", tr("Link:"), {8, 49});
    linkEdit_ = MakeEdit(this, "txtURL", {84, 45, 216, 21});
    targetLabel_ = MakeLabel(this, "lblLinkTarget", tr("Link target:"), {8, 73});
    targetBox_ = MakeList(this, "boxTarget", {QStringLiteral("main_frame"), tr("_blank (new window)")},
                          {84, 69, 239, 21});
    stateLabel_ = MakeLabel(this, "lblInitialState", tr("Initial state:"), {8, 97});
    stateBox_ = MakeList(this, "boxOpenFolder", {tr("Closed"), tr("Opened")}, {84, 93, 239, 21});
    browseLinkButton_ = MakeButton(this, "btnBrowseLink", QStringLiteral("..."), {302, 45, 21, 20});
    // The image box's label stands below the group's visible area; the box shows its text as
    // a placeholder instead.
    imageLabel_ = MakeLabel(this, "lblImage", tr("Replace default image with:"), {8, 150});
    imageBox_ = MakeList(this, "boxImg", {}, {8, 117, 315, 21});
    imageBox_->setEditable(true);
    // Otherwise Enter would add the typed text to the list.
    imageBox_->setInsertPolicy(QComboBox::NoInsert);
    imageBox_->setCompleter(nullptr);  // what is typed is what the node gets
    // A line edit cuts text at 32767 characters by default. Cutting is left to showText, which
    // also locks the field when it happens.
    imageBox_->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    imageBox_->lineEdit()->setPlaceholderText(imageLabel_->text());
    enableTarget(false);
    enableState(false);
    enableImage(false);

    for (QLineEdit* edit : {captionEdit_, linkEdit_, imageBox_->lineEdit()}) edit->installEventFilter(this);

    // Each edit runs inside the error boundary, which reports to the window.
    const auto on = [this](auto* sender, auto signal, void (PropertyPanel::*handler)()) {
        // The lambda takes no arguments, so one wrapper serves signals that carry a text, an index
        // or a checked state.
        connect(sender, signal, this, [this, handler] { RunGuarded(prompts_, window(), [&] { (this->*handler)(); }); });
    };
    // textChanged also fires for setText, which browseLink relies on to write a link. In return,
    // code that only shows a text must hold updating_.
    on(captionEdit_, &QLineEdit::textChanged, &PropertyPanel::captionEdited);
    on(linkEdit_, &QLineEdit::textChanged, &PropertyPanel::linkEdited);
    on(targetBox_, &QComboBox::currentIndexChanged, &PropertyPanel::targetChosen);
    on(stateBox_, &QComboBox::currentIndexChanged, &PropertyPanel::stateChosen);
    on(imageBox_, &QComboBox::editTextChanged, &PropertyPanel::imageEdited);
    on(browseLinkButton_, &QPushButton::clicked, &PropertyPanel::browseLink);
    connect(&document_, &ProjectDocument::settingsChanged, this, &PropertyPanel::showTargetFrame);
}

void PropertyPanel::showNode(int index)
{
    // A negative index is caught before the cast, which would turn it into a huge position.
    TreeNode* node = index >= 0 ? document_.tree().nodeAt(static_cast<std::size_t>(index)) : nullptr;
    if (!node) throw Error("List index out of bounds (" + std::to_string(index) + ")");
    showNode(node);
}

// The node must not be null. Documents get the target and image fields, folders below the root the
// initial state.
void PropertyPanel::showNode(TreeNode* node)
{
    const TMyRec rec = node->recordValue();
    {
        UpdatingGuard guard(updating_);
        showText(captionEdit_, node->caption());
        showText(linkEdit_, rec.Link);
        // A damaged file may bring a value that is not a decimal item index: no item then.
        targetBox_->setCurrentIndex(ItemIndexOf(rec.Target, targetBox_->count()));
        stateBox_->setCurrentIndex(ItemIndexOf(rec.OpenState, stateBox_->count()));
        const QString image = ToQtShown(rec.ImageName, kEditableTextLimit);
        imageBox_->setCurrentIndex(imageBox_->findText(image, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // This has to follow setCurrentIndex, which puts the entry's text, or none, into the line
        // edit. In the other order a name that is not in the list would vanish from view.
        showText(imageBox_->lineEdit(), rec.ImageName);
    }
    const bool isDocument = node->isDocument();
    const bool isRoot = node == document_.tree().root();
    enableTarget(isDocument);
    enableState(!isDocument && !isRoot);
    enableImage(isDocument);
    if (isRoot && !isDocument) {
        // The root is always open in the generated tree; its record keeps what it has.
        UpdatingGuard guard(updating_);
        // Without the guard, stateChosen would write this "1" to the node.
        stateBox_->setCurrentIndex(1);
    }
}

// A text over the limit is shown cut and made read-only, since the next keystroke would write the
// shortened text over the full one. A text that fits unlocks the field again. Callers hold
// updating_, or setText would count as an edit.
void PropertyPanel::showText(QLineEdit* edit, std::string_view text)
{
    bool cut = false;
    edit->setText(ToQtShown(text, kEditableTextLimit, &cut));
    edit->setReadOnly(cut);
    edit->setToolTip(cut ? tooLongNote_.arg(CharacterCount(text)) : QString());
}

void PropertyPanel::clearTexts()
{
    UpdatingGuard guard(updating_);
    for (QLineEdit* edit : {captionEdit_, linkEdit_}) {
        edit->clear();
        // The node shown before may have had a text too long to edit.
        edit->setReadOnly(false);
        edit->setToolTip(QString());
    }
}

// The lists and the image box are only disabled and keep their last values until the next
// showNode.
void PropertyPanel::showNothing()
{
    clearTexts();
    enableTarget(false);
    enableState(false);
    enableImage(false);
}

void PropertyPanel::enableTarget(bool enabled)
{
    {
        UpdatingGuard guard(updating_);
        targetBox_->setEnabled(enabled);
    }
    targetLabel_->setEnabled(enabled);
}

void PropertyPanel::enableState(bool enabled)
{
    {
        UpdatingGuard guard(updating_);
        stateBox_->setEnabled(enabled);
    }
    stateLabel_->setEnabled(enabled);
}

void PropertyPanel::enableImage(bool enabled)
{
    {
        UpdatingGuard guard(updating_);
        imageBox_->setEnabled(enabled);
    }
    imageLabel_->setEnabled(enabled);
}

void PropertyPanel::focusCaption()
{
    captionEdit_->setFocus(Qt::OtherFocusReason);
    captionEdit_->selectAll();
}

void PropertyPanel::showCaption(const QString& caption)
{
    UpdatingGuard guard(updating_);
    showText(captionEdit_, FromQt(caption));
}

// Renames and selects entry 0 under the guard, so the node's target is not written here.
void PropertyPanel::showFrameTyped(const QString& frame)
{
    UpdatingGuard guard(updating_);
    targetBox_->setItemText(0, frame);
    targetBox_->setCurrentIndex(0);
}

void PropertyPanel::showTargetFrame()
{
    // Entry 0 of the target list names the frame that "0" stands for.
    UpdatingGuard guard(updating_);
    // Nodes store the index, so those with "0" follow the new frame name without being changed.
    targetBox_->setItemText(0, ToQt(document_.options().TargetFrame));
}

void PropertyPanel::scanCustomImages()
{
    UpdatingGuard guard(updating_);
    QStringList names;
    for (int n = 1; n < kImageScanLimit; ++n) {
        const QString name = QStringLiteral("ftv2doc_%1.gif").arg(n);
        // If images 1, 2 and 4 exist, the list gets 1 and 2. appDir_ has to end with a separator,
        // since "out/" is appended directly.
        if (!QFileInfo::exists(appDir_ + QStringLiteral("out/") + name)) break;
        names << name;
    }
    imageBox_->addItems(names);
    // Adding to an empty combo box selects its first entry; this takes the selection back, so no
    // image appears that no node has.
    imageBox_->setCurrentIndex(-1);
}

// Returns false for a line that is not one of this panel's texts.
bool PropertyPanel::applyLanguageLine(int line, const QString& text)
{
    switch (line) {
        case 10:
            setTitle(text);
            return true;
        case 51:
            targetLabel_->setText(text);
            return true;
        case 52:
            // Entry 0 stands for the target frame: the next write of the frame name replaces this.
            targetBox_->setItemText(0, text);
            return true;
        case 53:
            targetBox_->setItemText(1, text);
            return true;
        case 54:
            stateLabel_->setText(text);
            return true;
        case 55:
            stateBox_->setItemText(0, text);
            return true;
        case 56:
            stateBox_->setItemText(1, text);
            return true;
        case 57:
            imageLabel_->setText(text);
            // The label lies outside the visible area; the image box shows its text in its place.
            imageBox_->lineEdit()->setPlaceholderText(text);
            return true;
        case 75:
            captionLabel_->setText(text);
            return true;
        case 76:
            linkLabel_->setText(text);
            return true;
        default:
            return false;
    }
}

// No layout manages the labels, so a longer text would be cut off until they are resized here.
void PropertyPanel::fitLabels()
{
    for (QLabel* label : {captionLabel_, linkLabel_, targetLabel_, stateLabel_, imageLabel_}) label->adjustSize();
}

void PropertyPanel::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    if (!browseLinkButton_) return;  // still being built
    // The fields keep their right margins, so a wider panel gives them the room.
    const auto stretch = [this](QWidget* w, int margin) { w->resize(std::max(20, width() - margin - w->x()), w->height()); };
    // At the constructor's width of 331 this gives its own sizes: 331 - 8 - 84 = 239 for the
    // caption, 331 - 8 - 8 = 315 for the image box. A panel too narrow for that leaves the fields
    // 20 wide.
    for (QWidget* w : std::initializer_list<QWidget*>{captionEdit_, targetBox_, stateBox_, imageBox_}) stretch(w, 8);
    // The wider margin leaves room for the button: the field ends at 84 + 216 = 300 and the button
    // starts at 331 - 29 = 302.
    stretch(linkEdit_, 31);
    browseLinkButton_->move(width() - 29, browseLinkButton_->y());
}

QList<QWidget*> PropertyPanel::tabOrder() const
{
    return {captionEdit_, linkEdit_, targetBox_, stateBox_, browseLinkButton_, imageBox_};
}

// Keystrokes share a typing step until something calls endTyping, and so merge into one undo step.
void PropertyPanel::captionEdited()
{
    if (updating_) return;
    editor_.writeSelected(NodeText::Caption, FromQt(CleanEdit(captionEdit_, CleanCaptionText, updating_)),
                          document_.typingStep());
}

void PropertyPanel::linkEdited()
{
    if (updating_) return;
    editor_.writeSelected(NodeText::Link, FromQt(CleanEdit(linkEdit_, CleanFieldText, updating_)),
                          document_.typingStep());
}

void PropertyPanel::targetChosen()
{
    if (updating_) return;
    // Ends the typing run, so that text typed after the choice cannot merge with text typed before
    // it. The target is stored as the entry's index, which ItemIndexOf reads back in showNode.
    document_.endTyping();
    editor_.writeSelected(NodeText::Target, std::to_string(targetBox_->currentIndex()), 0);
}

void PropertyPanel::stateChosen()
{
    if (updating_) return;
    document_.endTyping();
    editor_.writeSelected(NodeText::OpenState, std::to_string(stateBox_->currentIndex()), 0);
}

// Choosing a list entry changes the edit text too, so typed and chosen names both arrive here.
void PropertyPanel::imageEdited()
{
    if (updating_) return;
    editor_.writeSelected(NodeText::ImageName, FromQt(CleanEdit(imageBox_->lineEdit(), CleanFieldText, updating_)),
                          document_.typingStep());
}

void PropertyPanel::browseLink()
{
    // Links are read by the page, which stands in the site folder.
    const QString site = siteFolder_();
    FileDialogRequest request;
    request.title = texts_[AddedText::OpenTitle];
    request.directory = lastLinkDir_;
    if (request.directory.isEmpty()) {
        // A site folder is made by the first build: until then, the nearest folder above it.
        request.directory = site;
        // If /work/web/out and /work/web are both missing, the dialog starts in /work.
        while (!QFileInfo(request.directory).isDir()) {
            const QString up = QFileInfo(request.directory).absolutePath();
            // The topmost folder is its own parent; without this check the loop would not end when
            // even that is missing, as with an absent drive.
            if (up == request.directory) break;
            request.directory = up;
        }
    }
    request.filter = texts_.filter(AddedText::HtmlFiles, QStringLiteral("*.html;*.htm")) + QLatin1Char('|') +
                     texts_.filter(AddedText::AllFiles, QStringLiteral("*.*"));
    const std::optional<QString> chosen = prompts_.openFileName(window(), request);
    // Cancelling leaves both the link and the remembered folder as they were.
    if (!chosen || chosen->isEmpty()) return;
    const QFileInfo file(*chosen);
    const FileLink link = LinkToFile(QFile::encodeName(file.absoluteFilePath()).toStdString(),
                                     QFile::encodeName(site).toStdString());
    linkEdit_->setText(ToQt(link.text));  // linkEdited writes the link
    linkEdit_->setFocus(Qt::OtherFocusReason);
    lastLinkDir_ = file.absolutePath();
    if (!lastLinkDir_.endsWith(QLatin1Char('/'))) lastLinkDir_ += QLatin1Char('/');
    // The link is already written and stays; the message only informs. It quotes the field's text,
    // which linkEdited may have cleaned.
    if (link.outsideSite)
        prompts_.message(window(), texts_[AddedText::LinkOutsideSite].arg(linkEdit_->text(),
                                                                          QDir::toNativeSeparators(site)));
}

bool PropertyPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (IsUndoOrRedoOverride(event)) {
        // Ignoring the override but consuming the event keeps the field from claiming the keys for
        // its own history, so they can act as shortcuts.
        event->ignore();
        return true;
    }
    // Enter moves from the caption to the link and back, selecting the text so that typing
    // replaces it. In the image box it keeps its usual effect.
    if (event->type() == QEvent::KeyPress && IsEnter(static_cast<QKeyEvent*>(event)->key())) {
        if (watched == captionEdit_) {
            linkEdit_->setFocus(Qt::OtherFocusReason);
            linkEdit_->selectAll();
            return true;
        }
        if (watched == linkEdit_) {
            focusCaption();
            return true;
        }
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace dendrix::ui
