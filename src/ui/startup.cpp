#include "startup.h"

#include "ask_to_associate.h"
#include "main_window.h"

namespace dendrix::ui {

TfrmAskToAssociate* CreateAssociationPrompt(TForm1& form, platform::FileAssociation& association)
{
    // The never-ask flag's key ends in the version text, which line 45 may have replaced.
    auto* prompt = new TfrmAskToAssociate(form, association, form.version(), &form);
    // Looked up when the offer is made, not kept: the prompt lives as long as the main window.
    form.setAssociationOffer([] {
        if (TfrmAskToAssociate* shown = frmAskToAssociate()) shown->Offer();
    });
    return prompt;
}

}  // namespace dendrix::ui
