// Every text of every window fits its control, with the built-in texts and with each shipped
// language, at the scale the test runs at (ctest runs it at 100 % and at 125 %). A text fits
// when it and the style's own margins take no more than the part of the control that shows.

#include "app_folder.h"
#include "association_prompt.h"
#include "byte_text.h"
#include "colors_dialog.h"
#include "file_association.h"
#include "main_controls.h"
#include "main_window.h"
#include "project_settings_dialog.h"
#include "memory_registry.h"
#include "scripted_prompts.h"
#include "start_up.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

using namespace dendrix;
using namespace dendrix::ui;
using test::controls;
using test::ScriptedPrompts;

namespace {

// The widest line as drawn: an "&" marks the access key and takes no room.
int TextWidth(const QWidget* w, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, w->fontMetrics().size(Qt::TextShowMnemonic, line).width());
    return widest;
}

// The part of a control that its parents leave visible, in its own coordinates.
QRect VisiblePart(const QWidget* w)
{
    QRect visible = w->rect();
    for (const QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget())
        visible &= p->parentWidget()->rect().translated(-w->mapTo(p->parentWidget(), QPoint(0, 0)));
    return visible;
}

// What does not fit in one window, one line per text.
QStringList Misfits(QWidget* window)
{
    QStringList out;
    const auto check = [&](const QWidget* w, const QString& text, int needed, int available) {
        if (needed > available)
            out << QStringLiteral("%1.%2: \"%3\" needs %4 px, has %5")
                       .arg(window->objectName(), w->objectName(), text)
                       .arg(needed)
                       .arg(available);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // A tool window is its owner's child; it is checked as a window of its own.
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        const QRect visible = VisiblePart(w);
        if (visible.isEmpty()) continue;  // lies outside its parent: never seen
        const int shown = visible.width();
        QStyle* style = w->style();
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const QMargins m = label->contentsMargins();
            const int frame = label->frameWidth();
            const int chrome =
                m.left() + m.right() + 2 * label->margin() + 2 * frame + std::max(0, label->indent());
            if (label->wordWrap()) {
                // Wrapped, every word must fit a line and every line must show.
                for (const QString& word : label->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    check(w, word, TextWidth(w, word) + chrome, shown);
                const int lines = label->heightForWidth(label->width());
                if (lines > visible.height())
                    out << QStringLiteral("%1.%2: \"%3\" needs %4 px of height, has %5")
                               .arg(window->objectName(), w->objectName(), label->text())
                               .arg(lines)
                               .arg(visible.height());
                continue;
            }
            const int needed = TextWidth(w, label->text()) + chrome;
            check(w, label->text(), needed, shown);
            // Nor may it run under the control to its right on the same row.
            const QRect text(label->pos(), QSize(needed, label->height()));
            for (QWidget* other : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (other == label || !other->isVisibleTo(window) || other->x() <= label->x()) continue;
                if (other->geometry().intersects(text))
                    check(w, label->text() + QStringLiteral(" (beside ") + other->objectName() + ')', needed,
                          other->x() - label->x());
            }
        } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
            QStyleOptionButton option;
            option.initFrom(box);
            option.text = box->text();
            const QSize text(TextWidth(w, box->text()), box->fontMetrics().height());
            check(w, box->text(), style->sizeFromContents(QStyle::CT_CheckBox, &option, text, w).width(),
                  shown);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (button->text().isEmpty()) continue;
            // The style's frame and margin on both sides, the icon and its gap to the text.
            const int margins = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) +
                                style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w);
            const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
            check(w, button->text(), TextWidth(w, button->text()) + icon + margins, shown);
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            if (group->title().trimmed().isEmpty()) continue;
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.textAlignment = group->alignment();
            option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
            option.lineWidth = 1;
            const QRect title =
                style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, w);
            // The title stands inside the frame's corners.
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
            check(w, group->title(), title.left() + TextWidth(w, group->title()) + frame,
                  std::min(group->width(), visible.right() + 1));
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox option;
            option.initFrom(list);
            option.editable = list->isEditable();
            const QRect field =
                style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list);
            const int room = std::min(field.right() + 1, visible.right() + 1) - field.left();
            if (list->isEditable()) {
                // What is typed belongs to the user; the hint is the program's.
                const QString hint = list->lineEdit()->placeholderText();
                if (!hint.isEmpty()) check(w, hint, TextWidth(w, hint) + 4, room);
                continue;
            }
            // The closed list shows the selected entry in its field, with a pixel on each side.
            for (int i = 0; i < list->count(); ++i)
                check(w, list->itemText(i), TextWidth(w, list->itemText(i)) + 2, room);
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->placeholderText().isEmpty() || qobject_cast<QComboBox*>(edit->parentWidget())) continue;
            const int margins = 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w) + 4 +
                                edit->textMargins().left() + edit->textMargins().right();
            check(w, edit->placeholderText(), TextWidth(w, edit->placeholderText()) + margins, shown);
        }
    }
    return out;
}

}  // namespace

class TextFitTest : public QObject {
    Q_OBJECT
private slots:
    void everyTextFits_data()
    {
        QTest::addColumn<QString>("language");  // a shipped Lang.ini, or empty for the built-in texts
        QTest::newRow("built-in") << QString();
        QDirIterator shipped(QStringLiteral(DENDRIX_APP_DIR "Lang"), {QStringLiteral("Lang.ini")},
                             QDir::Files, QDirIterator::Subdirectories);
        int count = 0;
        while (shipped.hasNext()) {
            const QString file = shipped.next();
            QTest::newRow(qPrintable(QFileInfo(file).dir().dirName())) << file;
            ++count;
        }
        QVERIFY2(count >= 2, "the shipped languages are missing from the application folder");
    }

    void everyTextFits()
    {
        QFETCH(QString, language);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!language.isEmpty()) QVERIFY(QFile::copy(language, dir.filePath(QStringLiteral("Lang.ini"))));
        ScriptedPrompts prompts;
        MemoryRegistry registry;
        // The offer stays away; the test shows the prompt itself, without blocking.
        registry.setValue(Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.1", "neverAsk2Associate",
                          RegistryValue{ValueType::String, "YES"});
        platform::FileAssociation association(registry, "/opt/dendrix/dendrix");
        StartUp start(prompts, association, AppFolder::Portable(FromQt(dir.path() + '/')));
        MainWindow& form = start.mainWindow();
        QVERIFY2(prompts.log.isEmpty(), "the language file was refused");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A folder and a document: the panel's lists are enabled and filled as for a document.
        controls(&form).addFolder->click();
        controls(&form).addDocument->click();
        form.showFind();
        form.colorsDialogIfCreated()->showCentredOver(&form);
        form.showSettings();
        QVERIFY(QTest::qWaitForWindowExposed(&form.settingsDialog()));
        // Non-modal here, so that the test goes on while it shows.
        form.associationPrompt()->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.associationPrompt()));

        QStringList misfits;
        for (QWidget* window : {static_cast<QWidget*>(&form), static_cast<QWidget*>(form.colorsDialogIfCreated()),
                                static_cast<QWidget*>(form.associationPrompt()),
                                static_cast<QWidget*>(&form.settingsDialog())})
            misfits << Misfits(window);
        // At its smallest the window moves the right-hand column over the tree; nothing narrows.
        form.resize(form.minimumSize());
        QCoreApplication::processEvents();
        for (const QString& misfit : Misfits(&form))
            if (!misfits.contains(misfit)) misfits << QStringLiteral("at the minimum size: ") + misfit;
        form.settingsDialog().reject();
        form.associationPrompt()->hide();
        form.colorsDialogIfCreated()->hide();
        QVERIFY2(misfits.isEmpty(), qPrintable(misfits.join('\n')));
    }
};

QTEST_MAIN(TextFitTest)
#include "text_fit_test.moc"
