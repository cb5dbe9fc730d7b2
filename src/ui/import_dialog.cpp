/*
 * Asks for the options of a site import or update and returns them as one value. The constructor
 * fills the controls from the request's preset, the user changes them, and choice() translates
 * their state back using the same conventions, so the two must be changed together. askImport ties
 * the steps into one modal call, in which cancelling gives an empty result.
 */
#include "import_dialog.h"

#include "byte_text.h"
#include "qt_prompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dendrix::ui {

namespace {
// Deeper than any site's folders; the command line takes four digits.
constexpr int kMaxDepth = 9999;
}  // namespace

ImportDialog::ImportDialog(const ImportRequest& request, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImport"));
    setWindowTitle(request.title);
    auto* grid = new QGridLayout;

    auto* sourceLabel = new QLabel(request.sourceLabel, this);
    auto* source = new QLabel(ShownText(QDir::toNativeSeparators(request.source)), this);
    source->setObjectName(QStringLiteral("lblSource"));
    source->setTextInteractionFlags(Qt::TextSelectableByMouse);
    source->setWordWrap(true);
    grid->addWidget(sourceLabel, 0, 0);
    grid->addWidget(source, 0, 1, 1, 2);

    keepTitles_ = new QCheckBox(request.keepTitles, this);
    keepTitles_->setObjectName(QStringLiteral("chkKeepTitles"));
    keepTitles_->setChecked(request.preset.keepTitles);
    grid->addWidget(keepTitles_, 1, 0, 1, 3);

    auto* orderLabel = new QLabel(request.order, this);
    order_ = new QComboBox(this);
    order_->setObjectName(QStringLiteral("boxOrder"));
    order_->addItems({request.orderLinks, request.orderName});
    // The index carries the meaning: 0 is link order, 1 is by name. choice() tests for 1, so the
    // items must keep this order.
    order_->setCurrentIndex(request.preset.byName ? 1 : 0);
    orderLabel->setBuddy(order_);
    grid->addWidget(orderLabel, 2, 0);
    grid->addWidget(order_, 2, 1, 1, 2);

    limitDepth_ = new QCheckBox(request.depth, this);
    limitDepth_->setObjectName(QStringLiteral("chkDepth"));
    depth_ = new QSpinBox(this);
    depth_->setObjectName(QStringLiteral("spinDepth"));
    depth_->setRange(0, kMaxDepth);
    depth_->setSuffix(request.depthLevels);
    // A negative depth means no limit. A preset of -1 leaves the box unticked with 3 waiting in
    // the disabled spin box, and choice() gives -1 again; a preset of 0 is a real limit and ticks
    // the box.
    limitDepth_->setChecked(request.preset.depth >= 0);
    depth_->setValue(request.preset.depth >= 0 ? request.preset.depth : 3);
    // toggled reports later changes only, so the starting state has to be set by hand.
    depth_->setEnabled(limitDepth_->isChecked());
    connect(limitDepth_, &QCheckBox::toggled, depth_, &QWidget::setEnabled);
    grid->addWidget(limitDepth_, 3, 0, 1, 2);
    grid->addWidget(depth_, 3, 2);

    prune_ = new QCheckBox(request.prune, this);
    prune_->setObjectName(QStringLiteral("chkPrune"));
    // Pruning applies to updates alone: for a plain import the box is unticked and hidden, and
    // choice() checks update_ as well.
    prune_->setChecked(request.update && request.preset.prune);
    prune_->setVisible(request.update);
    update_ = request.update;
    grid->addWidget(prune_, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addWidget(buttons);
    // Keeps the dialog at the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

ImportChoice ImportDialog::choice() const
{
    ImportChoice choice;
    choice.keepTitles = keepTitles_->isChecked();
    choice.byName = order_->currentIndex() == 1;
    choice.depth = limitDepth_->isChecked() ? depth_->value() : -1;
    choice.prune = update_ && prune_->isChecked();
    return choice;
}

// The running program's options dialog; its own file keeps the dialog's includes out of the
// other prompts.
std::optional<ImportChoice> QtPrompts::askImport(QWidget* parent, const ImportRequest& request)
{
    ImportDialog dialog(request, parent);
    // Closing the dialog or pressing Esc counts as rejection too, and the preset is then not
    // returned as a choice.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace dendrix::ui
