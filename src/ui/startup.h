#pragma once

namespace dendrix::platform {
class FileAssociation;
}

namespace dendrix::ui {

class TForm1;
class TfrmAskToAssociate;

/// Start-up step 4: the association prompt, created hidden for `form` with the version text
/// in force after the main window's language file, and the offer that FormShow makes last.
/// The prompt applies the language file itself. `association` must outlive `form`, which
/// owns the prompt.
TfrmAskToAssociate* CreateAssociationPrompt(TForm1& form, platform::FileAssociation& association);

}  // namespace dendrix::ui
