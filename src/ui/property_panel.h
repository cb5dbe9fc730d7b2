#pragma once

#include "site_texts.h"

#include <QGroupBox>
#include <QList>
#include <QString>

#include <functional>
#include <string_view>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace dendrix {
class TreeNode;
}

namespace dendrix::ui {

class AddedTexts;
class Prompts;
class ProjectDocument;
class TreeEditor;

/// The " Properties " group: the selected node's caption, link, link target, initial state and
/// replacement image. It shows what the tree editor selects and sends each edit to it.
class PropertyPanel : public QGroupBox {
    Q_OBJECT
public:
    /// `appDir` is the application folder with a trailing "/"; `siteFolder` names the folder
    /// the page is built into, which the links chosen with "..." are relative to.
    PropertyPanel(ProjectDocument& document, TreeEditor& editor, Prompts& prompts, const QString& appDir,
                  const AddedTexts& texts, std::function<QString()> siteFolder, QWidget* parent);

    /// Loads a node's texts into the fields and enables the lists that apply to it.
    void showNode(TreeNode* node);
    /// The node at an absolute index; throws "List index out of bounds (n)" when there is none.
    void showNode(int index);
    /// Empties the caption and link fields.
    void clearTexts();
    /// Nothing left to show: the fields empty and the three lists off.
    void showNothing();
    void enableTarget(bool enabled);
    void enableState(bool enabled);
    void enableImage(bool enabled);
    /// The caption field takes the focus with its text selected.
    void focusCaption();
    /// A caption renamed in the tree, shown without another edit.
    void showCaption(const QString& caption);
    /// While the frame name is typed, the target list shows its first entry, which stands for it.
    void showFrameTyped(const QString& frame);
    /// Fills the image list from the out folder's ftv2doc_N.gif names, from 1 to the first gap.
    void scanCustomImages();
    /// Replaces one of the panel's texts from a language file line; false when `line` is not one.
    bool applyLanguageLine(int line, const QString& text);
    /// The tooltip of a field that shows a text too long to show whole; "%1" is its length.
    void setTooLongNote(const QString& note) { tooLongNote_ = note; }
    /// Labels take their text's width.
    void fitLabels();
    /// The fields in keyboard order.
    QList<QWidget*> tabOrder() const;
    /// Folder (with a trailing "/") of the file last picked for a link; this run only.
    const QString& lastLinkFolder() const { return lastLinkDir_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void captionEdited();
    void linkEdited();
    void targetChosen();
    void stateChosen();
    void imageEdited();
    void browseLink();
    void showTargetFrame();
    /// Shows a node's text in a field; one too long to show whole is shown cut and read-only,
    /// since an edit there would replace the whole text by its visible start.
    void showText(QLineEdit* edit, std::string_view text);

    ProjectDocument& document_;
    TreeEditor& editor_;
    Prompts& prompts_;
    QString appDir_;
    const AddedTexts& texts_;
    std::function<QString()> siteFolder_;
    QString lastLinkDir_;
    bool updating_ = false;  // the program writes into the fields: no edit
    QString tooLongNote_ = SiteTexts().tooLong;

    QLabel* captionLabel_ = nullptr;
    QLineEdit* captionEdit_ = nullptr;
    QLabel* linkLabel_ = nullptr;
    QLineEdit* linkEdit_ = nullptr;
    QLabel* targetLabel_ = nullptr;
    QComboBox* targetBox_ = nullptr;
    QLabel* stateLabel_ = nullptr;
    QComboBox* stateBox_ = nullptr;
    QPushButton* browseLinkButton_ = nullptr;
    QLabel* imageLabel_ = nullptr;
    QComboBox* imageBox_ = nullptr;
};

}  // namespace dendrix::ui
