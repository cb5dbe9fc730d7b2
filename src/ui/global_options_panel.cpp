/*
 * Shows the document's global options and writes the user's changes back as document edits. Data
 * runs in a circle: a handler copies the current options, changes one of them and hands the copy
 * to the document, whose settingsChanged signal brings showOptions back to refresh the controls.
 * The updating_ flag breaks that circle, since filling a control must not count as an edit. Keys
 * for the frame field pass through the event filter before the field sees them.
 */
#include "global_options_panel.h"

#include "added_texts.h"
#include "byte_text.h"
#include "edit_keys.h"
#include "error_boundary.h"
#include "field_text.h"
#include "pictures.h"
#include "project_document.h"
#include "updating_guard.h"
#include "widget_factory.h"

#include <algorithm>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace dendrix::ui {

GlobalOptionsPanel::GlobalOptionsPanel(ProjectDocument& document, Prompts& prompts, QWidget* parent)
    : QGroupBox(tr(" Global Properties "), parent), document_(document), prompts_(prompts)
{
    PlaceGroup(this, "GroupBox2", {249, 198, 233, 90});
    frameLabel_ = MakeLabel(this, "lblTFRAME", tr("Target Frame:"), {8, 22});
    frameEdit_ = MakeEdit(this, "txtTFRAME", {84, 18, 141, 21});
    textLinksCheck_ = new QCheckBox(tr("Use text links"), this);
    textLinksCheck_->setObjectName(QStringLiteral("chkUSETEXTLINKS"));
    textLinksCheck_->setGeometry(8, 44, 150, 17);
    colorsButton_ = MakeButton(this, "btnColors", {}, {197, 45, 28, 28});
    colorsButton_->setIcon(ButtonIcon(ButtonPicture::Colors));
    colorsButton_->setIconSize({20, 20});
    colorsButton_->setToolTip(tr("Colors and Styles"));
    autoCloseCheck_ = new QCheckBox(this);  // its text is one of the window's added texts
    autoCloseCheck_->setObjectName(QStringLiteral("chkAutoClose"));
    autoCloseCheck_->setGeometry(8, 66, 185, 17);
    frameEdit_->installEventFilter(this);
    // Filled before the signals are connected, so the first values reach no handler.
    showOptions();

    // Each handler runs inside RunGuarded, so an exception ends in an error box instead of
    // reaching Qt's event loop.
    const auto on = [this](auto* sender, auto signal, void (GlobalOptionsPanel::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { RunGuarded(prompts_, window(), [&] { (this->*handler)(); }); });
    };
    on(frameEdit_, &QLineEdit::textChanged, &GlobalOptionsPanel::frameEdited);
    on(textLinksCheck_, &QCheckBox::clicked, &GlobalOptionsPanel::textLinksClicked);
    on(autoCloseCheck_, &QCheckBox::clicked, &GlobalOptionsPanel::autoCloseClicked);
    connect(colorsButton_, &QPushButton::clicked, this, &GlobalOptionsPanel::colorsRequested);
    connect(&document_, &ProjectDocument::settingsChanged, this, &GlobalOptionsPanel::showOptions);
}

void GlobalOptionsPanel::showOptions()
{
    const GlobalOptions& options = document_.options();
    // setText emits textChanged at once, while this function is still running; with the flag set,
    // frameEdited returns without making an edit.
    UpdatingGuard guard(updating_);
    // Rewritten only when different: the author may be typing in the middle of the name.
    const QString frame = ToQt(options.TargetFrame);
    if (frameEdit_->text() != frame) frameEdit_->setText(frame);
    textLinksCheck_->setChecked(options.UseTextLinks);
    autoCloseCheck_->setChecked(options.AutoClose);
}

void GlobalOptionsPanel::frameEdited()
{
    if (updating_) return;
    const QString clean = CleanEdit(frameEdit_, CleanFieldText, updating_);
    emit frameTyped(clean);
    // The whole options object is copied and one member replaced, so the other options keep their
    // current values in the edit.
    GlobalOptions options = document_.options();
    options.TargetFrame = FromQt(clean);
    // The typing step is passed along so that successive keystrokes can merge into one undo step;
    // the check box handlers pass none.
    document_.editOptions(options, document_.typingStep());
}

void GlobalOptionsPanel::textLinksClicked()
{
    if (updating_) return;
    GlobalOptions options = document_.options();
    options.UseTextLinks = textLinksCheck_->isChecked();
    document_.editOptions(options);
}

void GlobalOptionsPanel::autoCloseClicked()
{
    if (updating_) return;
    GlobalOptions options = document_.options();
    options.AutoClose = autoCloseCheck_->isChecked();
    document_.editOptions(options);
}

bool GlobalOptionsPanel::applyLanguageLine(int line, const QString& text)
{
    // The case numbers are the line numbers of the language file, so they must stay in step with
    // it. False tells the caller that the line belongs elsewhere.
    switch (line) {
        case 11:
            frameLabel_->setText(text);
            return true;
        case 12:
            textLinksCheck_->setText(text);
            return true;
        case 13:
            colorsButton_->setToolTip(text);
            return true;
        case 77:
            setTitle(text);
            return true;
        case AddedTexts::lineOf(AddedText::AutoClose):
            autoCloseCheck_->setText(text);
            return true;
        default:
            return false;
    }
}

void GlobalOptionsPanel::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    // A resize can arrive while the constructor is still placing things. The button is created
    // after the frame field, so once it exists both can be used. At the initial width of 233 the
    // sums give back the constructor's layout: 233 - 8 - 84 = 141 for the field's width and 233 -
    // 36 = 197 for the button's x.
    if (!colorsButton_) return;  // still being built
    // The frame name takes what a wider panel adds; the colours button keeps to the right edge.
    frameEdit_->resize(std::max(20, width() - 8 - frameEdit_->x()), frameEdit_->height());
    colorsButton_->move(width() - 36, colorsButton_->y());
}

void GlobalOptionsPanel::fitLabels()
{
    frameLabel_->adjustSize();
}

QList<QWidget*> GlobalOptionsPanel::tabOrder() const
{
    return {frameEdit_, textLinksCheck_, colorsButton_, autoCloseCheck_};
}

bool GlobalOptionsPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (IsUndoOrRedoOverride(event)) {
        event->ignore();
        return true;
    }
    if (watched == frameEdit_ && event->type() == QEvent::KeyPress &&
        IsEnter(static_cast<QKeyEvent*>(event)->key())) {
        // Enter is consumed here, so neither the field nor a default button acts on it.
        emit captionFocusWanted();
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

}  // namespace dendrix::ui
