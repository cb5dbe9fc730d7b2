#pragma once

#include "prompts.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace dendrix::ui {

/// The options of a site import or update: keep the titles whole, the order of a folder's
/// entries, a depth beyond which folders merge, and for an update whether entries whose page
/// is gone are taken out. The caller runs it; choice() reads what the user set.
class ImportDialog : public QDialog {
    Q_OBJECT
public:
    ImportDialog(const ImportRequest& request, QWidget* parent = nullptr);
    ImportChoice choice() const;

private:
    QCheckBox* keepTitles_ = nullptr;
    QComboBox* order_ = nullptr;
    QCheckBox* limitDepth_ = nullptr;
    QSpinBox* depth_ = nullptr;
    QCheckBox* prune_ = nullptr;
    bool update_ = false;
};

}  // namespace dendrix::ui
