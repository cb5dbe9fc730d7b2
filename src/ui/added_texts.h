#pragma once

#include <QString>

namespace dendrix {
class LanguageFile;
}

namespace dendrix::ui {

/// The windows' texts that came after the language file's first lines: each has a line of its
/// own, from AddedTexts::kFirstLine on in this order.
enum class AddedText {
    AutoClose,         // the global options' check box
    FindHint,          // the find field's placeholder
    FindTip,           // the find field's tooltip
    NoRecentProjects,  // the empty list of recent projects
    ProjectGone,       // a recent project that no longer exists; %1 is its path
    FileAndLine,       // where reading stopped; %1 the file, %2 the line
    OpenTitle,         // the open dialog's title
    SaveAsTitle,       // the save dialog's title
    ImportTitle,       // the import dialog's title
    ProjectFiles,      // file-type names in the file dialogs
    HtmlFiles,
    Sitemaps,
    AllFiles,
    ReloadQuestion,   // the project file changed on disk; %1 is its path
    LinkOutsideSite,  // a picked link leaves the site folder; %1 the link, %2 the folder
    Count
};

/// The added texts in force: built-in English, each replaced by its line when the language
/// file has it (a file that ends before a line keeps the English text, as older files do).
class AddedTexts {
public:
    static constexpr int kFirstLine = 130;
    static constexpr int lineOf(AddedText text) { return kFirstLine + static_cast<int>(text); }

    AddedTexts();
    const QString& operator[](AddedText text) const { return texts_[static_cast<int>(text)]; }
    void apply(const LanguageFile& lang);

    /// One entry of a file dialog's filter, in the prompts' "Name (patterns)|patterns" form.
    QString filter(AddedText name, const QString& patterns) const;

private:
    QString texts_[static_cast<int>(AddedText::Count)];
};

}  // namespace dendrix::ui
