/*
 * Drives the file-association prompt with real mouse and key events against an in-memory registry
 * and a fake host. For each test init() builds the registry, the association and the prompt, and
 * create() replaces host and prompt when a test needs another version or application folder.
 * offer() runs the modal prompt while a queued callback plays the user, and returns an Outcome.
 * The tests then compare that outcome, the registry's ordered write log and the host's log of
 * error boxes.
 */
#include "association_prompt.h"

#include "fake_host.h"
#include "file_association.h"
#include "memory_registry.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace dendrix;
using namespace dendrix::ui;
using dendrix::ui::test::FakeHost;
using Write = MemoryRegistry::Write;

// Lets the type travel through QTest::addColumn and QFETCH; it has to stand at global scope,
// before its first use.
Q_DECLARE_METATYPE(std::vector<dendrix::MemoryRegistry::Write>)

namespace {

const char kExe[] = "/opt/Dendrix 2/dendrix";
// Both the path of the program and the %1 are quoted, since the path holds a space. The program
// path must match kExe.
const char kCommand[] = "\"/opt/Dendrix 2/dendrix\" \"%1\"";
const char kFlagKey[] = "Software\\Corvane\\Dendrix_2.1";

// The order matters: tests compare this list with the write log, which keeps the sequence of the
// writes.
const std::vector<Write> kRegistration = {
    {Hive::ClassesRoot, ".dnx", "", "DNXPFile"},
    {Hive::ClassesRoot, "DNXPFile", "", "Dendrix Project"},
    {Hive::ClassesRoot, "DNXPFile\\shell\\open\\command", "", kCommand},
};
const Write kFlag = {Hive::CurrentUser, kFlagKey, "neverAsk2Associate", "YES"};

using Action = std::function<void(AssociationPrompt*)>;

// What happened during one offer.
struct Outcome {
    bool shown = false;
    bool forced = false;  // the prompt did not close by itself and had to be hidden
    // No button or closing way is recorded yet; offer() replaces this with the prompt's own
    // result, shown or not.
    int result = -1;
};

// Numbers start at 0, as the line numbers of the language file do: a count of 3 gives L0, L1 and
// L2, each ended by a newline.
QByteArray NumberedLines(int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) text += "L" + QByteArray::number(i) + "\n";
    return text;
}

void PlantString(MemoryRegistry& reg, Hive hive, const std::string& key, const std::string& name,
                 const std::string& text)
{
    // setValue() does not log, so planted values never appear in writes() and the tests see only
    // what the prompt wrote.
    reg.setValue(hive, key, name, RegistryValue{ValueType::String, text});
}

}  // namespace

class AssociationPromptTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeHost> host;
    std::unique_ptr<MemoryRegistry> reg;
    std::unique_ptr<platform::FileAssociation> assoc;
    // A plain pointer that is deleted nowhere here: the host is passed to the prompt's constructor
    // as its last argument, and the pointer is valid only as long as that host.
    AssociationPrompt* prompt = nullptr;

    template <class T>
    T* child(const char* name)
    {
        auto* w = prompt->findChild<T*>(QLatin1String(name));
        // Stops the whole run with the name of the missing control, since the callers use the
        // result without a null check.
        if (!w) qFatal("no child %s", name);
        return w;
    }

    void create(const QString& version = QStringLiteral("2.1"), const QString& appDir = QString())
    {
        // Replacing the host ends the life of the old one, so the pointer to the old prompt is
        // dropped first. The association and the registry are kept, and values planted before this
        // call remain.
        prompt = nullptr;
        host = std::make_unique<FakeHost>(appDir);
        prompt = new AssociationPrompt(*host, *assoc, version, host.get());
    }

    // Runs the offer; while the prompt is up, `act` works it with real input. A prompt that is
    // still open afterwards is hidden by force, so that a fault cannot hang the test.
    Outcome offer(const Action& act = {})
    {
        Outcome out;
        // Queued before Offer() blocks, so it fires inside the modal loop of the prompt. The
        // references it captures are locals of this function, which is why it must have run before
        // the function returns.
        QTimer::singleShot(0, this, [&] {
            auto* shown = qobject_cast<AssociationPrompt*>(QApplication::activeModalWidget());
            // With no prompt on screen there is nothing to work, and out.shown stays false.
            if (!shown) return;
            out.shown = true;
            // Key events and the focus widget depend on an active window; a failure here only
            // warns, and the checks of the test decide.
            if (!QTest::qWaitForWindowActive(shown)) qWarning("the prompt did not become active");
            if (act) act(shown);
            // Hiding the dialog ends its modal loop, so Offer() returns even when the action did
            // not close it, and the test can fail on out.forced.
            if (shown->isVisible()) {
                out.forced = true;
                shown->hide();
            }
        });
        prompt->Offer();
        // If Offer() returned without showing a prompt, the timer is still pending; it is
        // delivered here, while out and act still exist.
        QCoreApplication::processEvents();
        out.result = prompt->result();
        return out;
    }

    void registerCorrectly()
    {
        for (const Write& w : kRegistration) PlantString(*reg, w.hive, w.key, w.name, w.value);
    }

private slots:
    void init()
    {
        reg = std::make_unique<MemoryRegistry>();
        assoc = std::make_unique<platform::FileAssociation>(*reg, kExe);
        // Builds a prompt for version 2.1 with an empty application folder; tests that need
        // something else call create() again.
        create();
    }

    void cleanup()
    {
        // The reverse of the order in init(): the prompt was given the association, and the
        // association was given the registry, so each goes before what it was built on.
        host.reset();
        assoc.reset();
        reg.reset();
    }

    void windowAndControls()
    {
        QVERIFY(!prompt->isVisible());
        QCOMPARE(prompt->windowTitle(), QStringLiteral("Dendrix"));
        QCOMPARE(prompt->size(), QSize(555, 178));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(prompt->minimumSize(), prompt->maximumSize());
        QVERIFY(prompt->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!prompt->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!prompt->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

        auto* label1 = child<QLabel>("Label1");
        QCOMPARE(label1->text(),
                 QStringLiteral("Dendrix  is not registered as a default program for .DNX files"));
        QCOMPARE(label1->geometry().left(), 1);
        // QRect::right() is inclusive, so a left edge of 1 and a right edge of 551 make the label
        // 551 pixels wide.
        QCOMPARE(label1->geometry().right(), 551);
        QCOMPARE(label1->y(), 15);
        QVERIFY(label1->alignment().testFlag(Qt::AlignHCenter));
        QCOMPARE(label1->font().pixelSize(), 13);
        auto* label2 = child<QLabel>("Label2");
        QCOMPARE(label2->text(),
                 QStringLiteral(
                     "Would you like to register it, so if you double-click the .DNX file, it's opened?"));
        QCOMPARE(label2->y(), 46);
        QVERIFY(label2->alignment().testFlag(Qt::AlignHCenter));

        auto* yes = child<QPushButton>("BitBtn1");
        auto* no = child<QPushButton>("BitBtn2");
        auto* check = child<QCheckBox>("chkNeverAsk");
        QCOMPARE(yes->text(), QStringLiteral("&Yes"));
        QCOMPARE(yes->geometry(), QRect(153, 92, 109, 33));
        QVERIFY(yes->isDefault());
        QCOMPARE(no->text(), QStringLiteral("&No"));
        QCOMPARE(no->geometry(), QRect(300, 93, 109, 33));
        QVERIFY(!no->isDefault());
        QCOMPARE(check->text(), QStringLiteral("Never ask me about it."));
        QCOMPARE(check->geometry(), QRect(206, 147, 229, 17));
        QVERIFY(!check->isChecked());

        // The Tab key goes from Yes to the check box and then to No, although the box sits below
        // both buttons.
        QCOMPARE(yes->nextInFocusChain(), check);
        QCOMPARE(check->nextInFocusChain(), no);
    }

    void shownCentredOnTheDesktop()
    {
        QRect frame, screen;
        const Outcome out = offer([&](AssociationPrompt* p) {
            // Frame and screen are read while the prompt is up, because offer() returns only after
            // it has closed.
            frame = p->frameGeometry();
            screen = p->screen()->geometry();
            p->close();
        });
        QVERIFY(out.shown);
        // Integer division: a frame 555 pixels wide on a screen of 1920 would start at (1920 -
        // 555) / 2 = 682.
        QCOMPARE(frame.x() - screen.x(), (screen.width() - frame.width()) / 2);
        QCOMPARE(frame.y() - screen.y(), (screen.height() - frame.height()) / 2);
    }

    // When the prompt is offered at all.
    void offerDecision_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<std::vector<Write>>("planted");
        QTest::addColumn<bool>("offered");
        // Each variant below changes one value of the correct registration, so a row shows which
        // single difference brings the prompt back.
        const Write ext = kRegistration[0], type = kRegistration[1], cmd = kRegistration[2];
        Write otherPath = cmd;
        otherPath.value = "\"/usr/bin/dendrix\" \"%1\"";
        Write otherCase = cmd;
        otherCase.value = "\"/opt/Dendrix 2/Dendrix\" \"%1\"";
        Write otherType = ext;
        otherType.value = "dnxpfile";
        Write lowFlag = kFlag;
        lowFlag.value = "yes";

        QTest::newRow("nothing registered") << "2.1" << std::vector<Write>{} << true;
        QTest::newRow("registered here") << "2.1" << std::vector<Write>{ext, type, cmd} << false;
        QTest::newRow("registered and flag") << "2.1" << std::vector<Write>{ext, type, cmd, kFlag} << false;
        QTest::newRow("command elsewhere") << "2.1" << std::vector<Write>{ext, type, otherPath} << true;
        // Values are compared with their case, unlike keys and names: a capital D in the program
        // name counts as another command.
        QTest::newRow("command in another case") << "2.1" << std::vector<Write>{ext, type, otherCase} << true;
        QTest::newRow("command missing") << "2.1" << std::vector<Write>{ext, type} << true;
        QTest::newRow("type in another case") << "2.1" << std::vector<Write>{otherType, type, cmd} << true;
        QTest::newRow("never ask") << "2.1" << std::vector<Write>{kFlag} << false;
        // The flag sits under the key for 2.1, so a prompt for 2.2 does not find it.
        QTest::newRow("never ask, other version") << "2.2" << std::vector<Write>{kFlag} << true;
        // Only YES in capitals silences the prompt.
        QTest::newRow("flag in lower case") << "2.1" << std::vector<Write>{lowFlag} << true;
    }

    void offerDecision()
    {
        QFETCH(QString, version);
        QFETCH(std::vector<Write>, planted);
        QFETCH(bool, offered);
        for (const Write& w : planted) PlantString(*reg, w.hive, w.key, w.name, w.value);
        // The prompt from init() was made for 2.1, so a new one is made with the version of the
        // row.
        create(version);

        const Outcome out = offer([](AssociationPrompt* p) { p->close(); });
        QCOMPARE(out.shown, offered);
        QVERIFY(!out.forced);
        QVERIFY(host->scripted.log.isEmpty());
        // Deciding whether to offer, and closing with the box unchecked, must not write anything.
        QVERIFY(reg->writes().empty());
    }

    // A value of the wrong type ends the offer with the error box and no prompt.
    void offerWithInvalidType_data()
    {
        // The hive travels as an int, a type QTest knows, and is cast back where the value is
        // planted.
        QTest::addColumn<int>("hive");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("extension") << int(Hive::ClassesRoot) << ".dnx"
                                   << ""
                                   << "error: Invalid data type for ''";
        QTest::newRow("flag") << int(Hive::CurrentUser) << kFlagKey << "neverAsk2Associate"
                              << "error: Invalid data type for 'neverAsk2Associate'";
    }

    void offerWithInvalidType()
    {
        QFETCH(int, hive);
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, error);
        reg->setValue(Hive(hive), key.toStdString(), name.toStdString(),
                      RegistryValue{ValueType::Dword, "\1\0\0\0"});

        const Outcome out = offer([](AssociationPrompt* p) { p->close(); });
        QVERIFY(!out.shown);
        // Exactly one error box, so the check ends at the first bad value.
        QCOMPARE(host->scripted.log, QStringList{error});
    }

    // Every way of closing runs the same closing logic: the flag is written exactly when the
    // box is checked, after the registration when Yes closed the prompt.
    void waysOfClosing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("checked");
        QTest::addColumn<int>("result");
        QTest::addColumn<std::vector<Write>>("writes");
        const std::vector<Write> none;
        // The flag comes last because it is written while the prompt closes, after Yes has done
        // its registration.
        std::vector<Write> registrationAndFlag = kRegistration;
        registrationAndFlag.push_back(kFlag);
        const int yes = AssociationPrompt::ResultYes, no = AssociationPrompt::ResultNo,
                  cancel = AssociationPrompt::ResultCancel;

        QTest::newRow("Yes") << "yes" << false << yes << kRegistration;
        QTest::newRow("Yes, checked") << "yes" << true << yes << registrationAndFlag;
        QTest::newRow("Enter") << "enter" << false << yes << kRegistration;
        QTest::newRow("Enter, checked") << "enter" << true << yes << registrationAndFlag;
        QTest::newRow("No") << "no" << false << no << none;
        QTest::newRow("No, checked") << "no" << true << no << std::vector<Write>{kFlag};
        // Esc counts as No, while the close box of the window has a result of its own, Cancel.
        QTest::newRow("Esc") << "esc" << false << no << none;
        QTest::newRow("Esc, checked") << "esc" << true << no << std::vector<Write>{kFlag};
        QTest::newRow("close box") << "close" << false << cancel << none;
        QTest::newRow("close box, checked") << "close" << true << cancel << std::vector<Write>{kFlag};
    }

    void waysOfClosing()
    {
        QFETCH(QString, way);
        QFETCH(bool, checked);
        QFETCH(int, result);
        QFETCH(std::vector<Write>, writes);

        QString focusAtStart;
        const Outcome out = offer([&](AssociationPrompt* p) {
            // Read before any click, since clicking the check box moves the focus away from Yes.
            if (QWidget* focus = QApplication::focusWidget()) focusAtStart = focus->objectName();
            auto* check = p->findChild<QCheckBox*>("chkNeverAsk");
            // The point lies near the left edge, halfway down the 17 pixels of height, so that the
            // click lands on the box itself.
            if (checked)
                QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, 8));  // leaves the focus on it
            if (way == "yes") QTest::mouseClick(p->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
            if (way == "no") QTest::mouseClick(p->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
            // In the checked rows the focus is on the check box, so these rows also show that
            // Enter still means Yes and Esc still means No from there.
            if (way == "enter") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            if (way == "esc") QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            if (way == "close") p->close();
        });
        QVERIFY(out.shown);
        QCOMPARE(focusAtStart, QStringLiteral("BitBtn1"));
        QVERIFY(!out.forced);
        QCOMPARE(out.result, result);
        // Compared before the second offer below, so the log holds just the writes of this
        // closing.
        QCOMPARE(reg->writes(), writes);
        QVERIFY(host->scripted.log.isEmpty());

        // A registration stops the offer, a flag alone stops it for this version.
        if (!writes.empty()) QVERIFY(!offer([](AssociationPrompt* p) { p->close(); }).shown);
    }

    // Yes closes the prompt even when the registration fails half-way; the flag is still written.
    void failingRegistrationStillCloses()
    {
        // Locks the second key of the registration and, with it, the command key below it. The
        // .dnx key lies outside and can still be written.
        reg->lockKey(Hive::ClassesRoot, "DNXPFile");
        const Outcome out = offer([](AssociationPrompt* p) {
            QTest::mouseClick(p->findChild<QCheckBox*>("chkNeverAsk"), Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(p->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
        });
        QVERIFY(out.shown);
        QVERIFY(!out.forced);
        QCOMPARE(out.result, int(AssociationPrompt::ResultYes));
        // The failing value is the unnamed one of DNXPFile, hence the empty quotes.
        QCOMPARE(host->scripted.log, QStringList{"error: Failed to set data for ''"});
        // The first write went through and is not undone, the second failed, the third was not
        // logged, and the flag followed on closing.
        QCOMPARE(reg->writes(), (std::vector<Write>{kRegistration[0], kFlag}));
    }

    // A flag that cannot be written keeps the prompt open; unchecking the box lets it close.
    void failingFlagKeepsThePromptOpen_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("result");
        QTest::addColumn<std::vector<Write>>("writes");
        QTest::newRow("No") << "BitBtn2" << int(AssociationPrompt::ResultNo) << std::vector<Write>{};
        // Yes registers before the flag is tried, so the registration is in the log although the
        // prompt stays open.
        QTest::newRow("Yes") << "BitBtn1" << int(AssociationPrompt::ResultYes) << kRegistration;
    }

    void failingFlagKeepsThePromptOpen()
    {
        QFETCH(QString, button);
        QFETCH(int, result);
        QFETCH(std::vector<Write>, writes);
        // Locks a parent of the flag's key. Locks belong to one hive, so the registration under
        // ClassesRoot still works.
        reg->lockKey(Hive::CurrentUser, "Software\\Corvane");

        bool openAfterFailure = false;
        QStringList logAfterFailure;
        const Outcome out = offer([&](AssociationPrompt* p) {
            auto* check = p->findChild<QCheckBox*>("chkNeverAsk");
            auto* btn = p->findChild<QPushButton*>(button);
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(btn, Qt::LeftButton);
            // State and log are copied now, because the steps below close the prompt and add a
            // second error.
            openAfterFailure = p->isVisible();
            logAfterFailure = host->scripted.log;
            p->close();  // still checked: refused again
            // A second click on the same spot clears the box, so closing no longer tries to write
            // the flag.
            QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(6, 8));
            if (button == "BitBtn2")
                QTest::mouseClick(btn, Qt::LeftButton);
            else
                p->close();  // Yes again would register twice; the close box is enough now
        });
        QVERIFY(out.shown);
        QVERIFY(openAfterFailure);
        QCOMPARE(logAfterFailure, QStringList{"error: Failed to set data for 'neverAsk2Associate'"});
        // One error from the button and one from the close box, both with the box still checked.
        QCOMPARE(host->scripted.log, QStringList(2, "error: Failed to set data for 'neverAsk2Associate'"));
        QVERIFY(!out.forced);
        // The last way of closing decides the result: the Yes row ends through the close box and
        // so gives Cancel.
        QCOMPARE(out.result, button == "BitBtn2" ? result : int(AssociationPrompt::ResultCancel));
        // For Yes this also shows that the registration was written once and not repeated by the
        // later closing attempts.
        QCOMPARE(reg->writes(), writes);
    }

    void flagKeyFollowsTheVersion()
    {
        // The flag for 2.1 is present, yet a prompt for 2.2 must appear and write its flag under
        // its own key.
        PlantString(*reg, kFlag.hive, kFlag.key, kFlag.name, kFlag.value);
        create(QStringLiteral("2.2"));
        const Outcome out = offer([](AssociationPrompt* p) {
            QTest::mouseClick(p->findChild<QCheckBox*>("chkNeverAsk"), Qt::LeftButton, {}, QPoint(6, 8));
            QTest::mouseClick(p->findChild<QPushButton*>("BitBtn2"), Qt::LeftButton);
        });
        QVERIFY(out.shown);
        QCOMPARE(reg->writes(), (std::vector<Write>{{Hive::CurrentUser, "Software\\Corvane\\Dendrix_2.2",
                                                     "neverAsk2Associate", "YES"}}));
    }

    // Lines 24..28 then 44; a short file stops at the first missing one.
    void languageFile_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("texts");  // Label1, Label2, BitBtn1, BitBtn2, chkNeverAsk, caption
        const QStringList builtIn = {
            "Dendrix  is not registered as a default program for .DNX files",
            "Would you like to register it, so if you double-click the .DNX file, it's opened?",
            "&Yes",
            "&No",
            "Never ask me about it.",
            "Dendrix"};
        QTest::newRow("empty") << 0 << "error: List index out of bounds (24)" << builtIn;
        // Line numbers start at 0, so 26 lines end with L25 and number 26 is the first one
        // missing. The two labels are already replaced, while the buttons, the check box and the
        // caption keep their built-in texts.
        QTest::newRow("26 lines") << 26 << "error: List index out of bounds (26)"
                                  << QStringList{"L24",    "L25", "&Yes", "&No", "Never ask me about it.",
                                                 "Dendrix"};
        QTest::newRow("40 lines") << 40 << "error: List index out of bounds (44)"
                                  << QStringList{"L24", "L25", "L26", "L27", "L28", "Dendrix"};
        QTest::newRow("45 lines") << 45 << "" << QStringList{"L24", "L25", "L26", "L27", "L28", "L44"};
        QTest::newRow("81 lines") << 81 << "" << QStringList{"L24", "L25", "L26", "L27", "L28", "L44"};
    }

    void languageFile()
    {
        QFETCH(int, lines);
        QFETCH(QString, error);
        QFETCH(QStringList, texts);
        QTemporaryDir dir;
        QFile file(dir.filePath("Lang.ini"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(NumberedLines(lines));
        // Closing flushes the text to disk; create() must find the complete file.
        file.close();
        // The folder is passed with its trailing slash. The texts and the error are compared
        // without calling Offer(), so the file has to be read while the prompt is being built.
        create(QStringLiteral("2.1"), dir.path() + '/');

        QCOMPARE(host->scripted.log, error.isEmpty() ? QStringList() : QStringList{error});
        const QStringList got = {
            child<QLabel>("Label1")->text(),         child<QLabel>("Label2")->text(),
            child<QPushButton>("BitBtn1")->text(),   child<QPushButton>("BitBtn2")->text(),
            child<QCheckBox>("chkNeverAsk")->text(), prompt->windowTitle()};
        QCOMPARE(got, texts);

        // Still created and usable.
        host->scripted.log.clear();
        // Even after a failed load the prompt must open and answer to Esc.
        const Outcome out = offer([](AssociationPrompt* p) { QTest::keyClick(p, Qt::Key_Escape); });
        QVERIFY(out.shown);
        QCOMPARE(out.result, int(AssociationPrompt::ResultNo));
    }
};

// Supplies main() with a QApplication for the widgets. The moc file is included after it because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AssociationPromptTest)
#include "association_prompt_test.moc"
