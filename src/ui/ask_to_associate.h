#pragma once

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QPushButton;

namespace dendrix {
class LanguageFile;
}

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {

class EditorHost;

/// The prompt that offers to register the program for project files, shown modally at most
/// once per run. A checked "never ask" box is stored whichever way the prompt closes.
class TfrmAskToAssociate : public QDialog {
    Q_OBJECT
public:
    /// The result codes exec() returns; Cancel is the close box's.
    enum Result { ResultCancel = QDialog::Rejected, ResultYes = QDialog::Accepted, ResultNo = 2 };

    /// `version` is the main window's FVersion, the end of the never-ask flag's key.
    /// `host` and `association` must outlive the prompt. Creation applies the language file.
    TfrmAskToAssociate(EditorHost& host, platform::FileAssociation& association, const QString& version,
                       QWidget* parent = nullptr);

    /// Assigns lines 24..28 and 44; throws "List index out of bounds (n)" at the first missing
    /// line, leaving the texts assigned before it.
    void ApplyLanguage(const LanguageFile& lang);

    /// The offer: nothing when the association is in place or the never-ask flag is set for
    /// this version; otherwise the prompt, modally. A registry failure ends it in the error box.
    void Offer();

    /// Every way of closing ends here, so the never-ask flag is written for each of them;
    /// a failing write keeps the prompt open.
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void BitBtn1Click();
    void BitBtn2Click();

private:
    void FormCreate();
    /// False when the never-ask flag had to be written and could not be.
    bool FormClose();

    EditorHost& host_;
    platform::FileAssociation& association_;
    std::string version_;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QCheckBox* chkNeverAsk = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace dendrix::ui
