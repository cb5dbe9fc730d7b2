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
class AssociationPrompt : public QDialog {
    Q_OBJECT
public:
    /// The result codes exec() returns; Cancel is the close box's.
    enum Result { ResultCancel = QDialog::Rejected, ResultYes = QDialog::Accepted, ResultNo = 2 };

    /// `version` is the main window's version text, the end of the never-ask flag's key.
    /// `host` and `association` must outlive the prompt. Creation applies the language file.
    AssociationPrompt(EditorHost& host, platform::FileAssociation& association, const QString& version,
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
    void answerYes();
    void answerNo();

private:
    void applyLanguageFile();
    /// False when the never-ask flag had to be written and could not be.
    bool storeNeverAsk();

    EditorHost& host_;
    platform::FileAssociation& association_;
    std::string version_;

    QLabel* questionLabel_ = nullptr;
    QLabel* noteLabel_ = nullptr;
    QPushButton* yesButton_ = nullptr;
    QCheckBox* neverAskCheck_ = nullptr;
    QPushButton* noButton_ = nullptr;
};

}  // namespace dendrix::ui
