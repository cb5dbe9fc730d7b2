#pragma once

#include <QGroupBox>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dendrix::ui {

class Prompts;
class ProjectDocument;

/// The " Global Properties " group: the target frame, text links and auto-close options of the
/// document, and the button that opens the colors dialog.
class GlobalOptionsPanel : public QGroupBox {
    Q_OBJECT
public:
    GlobalOptionsPanel(ProjectDocument& document, Prompts& prompts, QWidget* parent);

    /// Replaces one of the panel's texts from a language file line; false when `line` is not one.
    bool applyLanguageLine(int line, const QString& text);
    void fitLabels();
    /// The controls in keyboard order.
    QList<QWidget*> tabOrder() const;

signals:
    void colorsRequested();
    /// The frame name as it is being typed.
    void frameTyped(const QString& frame);
    /// Enter in the frame field: the author goes back to the caption.
    void captionFocusWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showOptions();
    void frameEdited();
    void textLinksClicked();
    void autoCloseClicked();

    ProjectDocument& document_;
    Prompts& prompts_;
    bool updating_ = false;

    QLabel* frameLabel_ = nullptr;
    QLineEdit* frameEdit_ = nullptr;
    QCheckBox* textLinksCheck_ = nullptr;
    QPushButton* colorsButton_ = nullptr;
    QCheckBox* autoCloseCheck_ = nullptr;
};

}  // namespace dendrix::ui
