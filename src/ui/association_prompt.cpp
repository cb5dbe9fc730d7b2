/*
 * Asks whether to register the program for its project files and turns the answer into calls on
 * the file association. Offer decides whether to ask and runs the dialog; the buttons, Esc and the
 * close box all lead to done(), which stores the check box before the dialog may close. Calls that
 * can fail run in RunGuarded, whose false result stops the offer or keeps the prompt open.
 */
#include "association_prompt.h"

#include "byte_text.h"
#include "editor_host.h"
#include "error_boundary.h"
#include "file_association.h"
#include "language.h"
#include "prompts.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

namespace dendrix::ui {

namespace {

// The height comes from the label's size hint, so the font and the text must be set before the
// geometry.
QLabel* MakeLine(QWidget* parent, const char* name, const QString& text, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setText(text);
    label->setGeometry(1, top, 551, label->sizeHint().height());
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, QStyle::StandardPixmap icon,
                        const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(parent->style()->standardIcon(icon));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

AssociationPrompt::AssociationPrompt(EditorHost& host, platform::FileAssociation& association,
                                       const QString& version, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      host_(host),
      association_(association),
      version_(FromQt(version))
{
    setObjectName(QStringLiteral("frmAskToAssociate"));
    setWindowTitle(QStringLiteral("Dendrix"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(555, 178);
    setModal(true);

    questionLabel_ = MakeLine(this, "Label1",
                      QStringLiteral("Dendrix  is not registered as a default program for .DNX files"), 15);
    noteLabel_ = MakeLine(
        this, "Label2",
        QStringLiteral("Would you like to register it, so if you double-click the .DNX file, it's opened?"),
        46);
    yesButton_ = MakeButton(this, "BitBtn1", QStringLiteral("&Yes"), QStyle::SP_DialogYesButton,
                         QRect(153, 92, 109, 33));
    neverAskCheck_ = new QCheckBox(QStringLiteral("Never ask me about it."), this);
    neverAskCheck_->setObjectName(QStringLiteral("chkNeverAsk"));
    neverAskCheck_->setGeometry(206, 147, 229, 17);
    noButton_ = MakeButton(this, "BitBtn2", QStringLiteral("&No"), QStyle::SP_DialogNoButton,
                         QRect(300, 93, 109, 33));

    // Enter presses Yes unless another button has the focus, as QDialog gives Enter to a focused
    // push button first.
    yesButton_->setDefault(true);
    setTabOrder(yesButton_, neverAskCheck_);
    setTabOrder(neverAskCheck_, noButton_);

    connect(yesButton_, &QPushButton::clicked, this, &AssociationPrompt::answerYes);
    connect(noButton_, &QPushButton::clicked, this, &AssociationPrompt::answerNo);

    // Comes last because ApplyLanguage writes into the widgets made above.
    applyLanguageFile();
}

void AssociationPrompt::applyLanguageFile()
{
    if (!LanguageFileExists(host_.appDir())) return;
    // Errors are shown over the parent, since the prompt itself is not on screen yet.
    RunGuarded(host_.prompts(), parentWidget(), [&] { ApplyLanguage(LoadLanguageFile(host_.appDir())); });
}

void AssociationPrompt::ApplyLanguage(const LanguageFile& lang)
{
    const auto text = [&lang](int n) { return LanguageText(lang, n); };
    questionLabel_->setText(text(24));
    noteLabel_->setText(text(25));
    yesButton_->setText(text(26));
    noButton_->setText(text(27));
    neverAskCheck_->setText(text(28));
    setWindowTitle(text(44));
}

void AssociationPrompt::Offer()
{
    // Stays false unless both checks succeed; the never-ask flag is read only when the association
    // is missing.
    bool ask = false;
    if (!RunGuarded(host_.prompts(), parentWidget(),
                    [&] { ask = association_.needsAssociation() && !association_.neverAsk(version_); }))
        return;
    if (ask) exec();
}

void AssociationPrompt::answerYes()
{
    // The result is set first, so the prompt closes even when the registration fails.
    setResult(ResultYes);
    // The outcome is not used: a failed registration is reported and the prompt goes on to close.
    RunGuarded(host_.prompts(), this, [this] { association_.registerFileType(); });
    done(ResultYes);
}

void AssociationPrompt::answerNo()
{
    done(ResultNo);
}

void AssociationPrompt::done(int result)
{
    // Returning without the base call leaves the dialog open and exec() running.
    if (!storeNeverAsk()) return;
    QDialog::done(result);
}

bool AssociationPrompt::storeNeverAsk()
{
    // An unchecked box counts as success and writes nothing, so it does not clear a flag stored
    // earlier.
    if (!neverAskCheck_->isChecked()) return true;
    return RunGuarded(host_.prompts(), this, [this] { association_.writeNeverAsk(version_); });
}

// Esc is the No button's, as Enter is the Yes button's; the close box alone cancels.
void AssociationPrompt::keyPressEvent(QKeyEvent* event)
{
    // The keypad bit is ignored; with any other modifier the key goes to QDialog. Clicking the
    // button makes the result ResultNo, where QDialog's own Esc handling would give ResultCancel.
    if (event->key() == Qt::Key_Escape && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        noButton_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void AssociationPrompt::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance on restoring a minimized
    // window; skipping them keeps the place the user moved the prompt to.
    if (event->spontaneous()) return;
    if (QScreen* s = screen()) {
        const QRect desk = s->geometry();
        const QRect own = frameGeometry();
        // The screen's own origin is added for desktops of several screens: on a 1920 wide screen
        // starting at x = 1920, a frame 565 wide lands at 1920 + 677 = 2597.
        move(desk.x() + (desk.width() - own.width()) / 2, desk.y() + (desk.height() - own.height()) / 2);
    }
}

}  // namespace dendrix::ui
