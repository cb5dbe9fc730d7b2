#include "main_window.h"

#include "association_prompt.h"
#include "colors_dialog.h"
#include "edit_keys.h"
#include "errors.h"
#include "find_bar.h"
#include "global_options_panel.h"
#include "held_key.h"
#include "language.h"
#include "node_tree_view.h"
#include "pictures.h"
#include "project_document.h"
#include "project_settings_dialog.h"
#include "prompts.h"
#include "property_panel.h"
#include "recent_projects.h"
#include "registry.h"
#include "tree_editor.h"
#include "widget_factory.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <limits>
#include <string>
#include <type_traits>

static void InitUiResources()
{
    Q_INIT_RESOURCE(ui_texts);
}

namespace dendrix::ui {

namespace {

// The designed client area; the tree takes what the window grows beyond it.
constexpr int kClientWidth = 582;
constexpr int kClientHeight = 452;
const QRect kTreePlace(3, 8, 235, 441);
// The right-hand column at the designed size, in the client area; the splitter's handle fills
// the gap between it and the tree.
const QRect kColumnPlace(244, 8, 334, 441);
constexpr int kHandleWidth = kColumnPlace.left() - kTreePlace.right() - 1;
constexpr int kTreeMinimumWidth = 80;
// The window may not be made smaller than this, frame included: the column scrolls, so the
// window still fits a 1280x800 screen at twice the scale.
constexpr QSize kMinimumOuterSize(446, 300);

const std::string kWindowKey = "Software\\Corvane\\Dendrix\\Window";
const std::string kTreeWidthName = "TreeWidth";

QFont FormFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                      QStringLiteral("DejaVu Sans")});
    font.setPixelSize(11);
    return font;
}

QFont HelpButtonFont()
{
    QFont font;
    font.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                      QStringLiteral("DejaVu Serif")});
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(15);
    font.setBold(true);
    return font;
}

QString HelpPanelText()
{
    QFile file(QStringLiteral(":/dendrix/ui/help_panel.txt"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

}  // namespace

MainWindow::MainWindow(Prompts& prompts, const QString& appDir, QWidget* parent)
    : QWidget(parent), prompts_(prompts), appDir_(appDir)
{
    InitUiResources();
    if (!appDir_.endsWith(QLatin1Char('/'))) appDir_ += QLatin1Char('/');
    appFolder_ = AppFolder::Portable(QFile::encodeName(appDir_).toStdString());
    version_ = QStringLiteral("2.1");
    title_ = QStringLiteral("Dendrix ") + version_;
    document_ = new ProjectDocument(this);
    escape_ = new HeldKey(Qt::Key_Escape, this);
    createControls();
    connectHandlers();
    createShortcuts();
    createMenus();
    // The window grows by the menu bar's height; the client area keeps its designed size.
    resize(kClientWidth, kClientHeight + menuBar_->sizeHint().height() + statusBar_->sizeHint().height());
    propertyPanel_->scanCustomImages();
    // A failure here leaves the window created and usable.
    guarded([this] {
        if (LanguageFileExists(appDir_)) applyLanguage();
    });
    fitTexts();
}

MainWindow::~MainWindow()
{
    // Closing the window below commits an open in-place edit and moves the focus; by then
    // this object is half gone, so nothing may call back into it.
    delete treeEditor_;
    treeEditor_ = nullptr;
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
    QObject::disconnect(document_, nullptr, nullptr, nullptr);
}

void MainWindow::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dendrix 2.1"));
    setWindowIcon(ButtonIcon(ButtonPicture::Window));
    setFont(FormFont());
    resize(kClientWidth, kClientHeight);

    savedPicture_ = SavedPicture();
    notSavedPicture_ = NotSavedPicture();

    // Everything but the menus stands in the designed client area, below them.
    central_ = new QWidget(this);
    central_->setObjectName(QStringLiteral("centralWidget"));
    central_->resize(kClientWidth, kClientHeight);
    splitter_ = new QSplitter(Qt::Horizontal, central_);
    splitter_->setObjectName(QStringLiteral("splitter"));
    splitter_->setHandleWidth(kHandleWidth);
    splitter_->setChildrenCollapsible(false);
    treePane_ = new QWidget(splitter_);
    treePane_->setObjectName(QStringLiteral("treePane"));
    treePane_->setMinimumWidth(kTreeMinimumWidth);
    columnScroll_ = new QScrollArea(splitter_);
    columnScroll_->setObjectName(QStringLiteral("propertyScroll"));
    columnScroll_->setFrameShape(QFrame::NoFrame);
    columnScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    columnScroll_->setWidgetResizable(true);
    // The controls inside take the focus, not the area around them.
    columnScroll_->setFocusPolicy(Qt::NoFocus);
    column_ = new QWidget;
    column_->setObjectName(QStringLiteral("propertyColumn"));
    column_->setMinimumSize(kColumnPlace.size());
    columnScroll_->setWidget(column_);
    column_->installEventFilter(this);
    treePane_->installEventFilter(this);
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 1);
    treeBase_ = kTreePlace.width();

    addFolderButton_ = MakeButton(column_, "btnAddFolder", tr("New Folder"), {245, 8, 100, 29});
    addFolderButton_->setIcon(ButtonIcon(ButtonPicture::AddFolder));
    addFolderButton_->setIconSize({20, 20});
    addFolderButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    addFolderMenu_ = new QMenu(this);
    addFolderMenu_->setObjectName(QStringLiteral("popUpAddFolder"));
    importAction_ = addFolderMenu_->addAction(tr("Import..."));
    importAction_->setObjectName(QStringLiteral("mnuImport"));
    addDocumentButton_ = MakeButton(column_, "btnAddDoc", tr("Document"), {362, 8, 100, 29});
    addDocumentButton_->setIcon(ButtonIcon(ButtonPicture::AddDocument));
    addDocumentButton_->setIconSize({20, 20});
    removeButton_ = MakeButton(column_, "btnRemove", tr("Remove"), {478, 8, 100, 29});
    removeButton_->setIcon(ButtonIcon(ButtonPicture::Remove));

    treeView_ = new NodeTreeView(treePane_);
    treeView_->setObjectName(QStringLiteral("Tree2"));
    treeView_->setGeometry(kTreePlace);
    treeEditor_ = new TreeEditor(*document_, *treeView_, prompts_, messages_, this);
    treeView_->setHeaderHidden(true);
    treeView_->setIndentation(19);
    treeView_->setRootIsDecorated(false);
    treeView_->setUniformRowHeights(true);
    treeView_->setIconSize({16, 22});
    treeView_->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView_->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    treeView_->setAutoScroll(true);
    // The selection stays as visible when the tree does not have the focus.
    QPalette treePalette = treeView_->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        treePalette.setColor(QPalette::Inactive, role, treePalette.color(QPalette::Active, role));
    treeView_->setPalette(treePalette);

    propertyPanel_ = new PropertyPanel(
        *document_, *treeEditor_, prompts_, appDir_, addedTexts_, [this] { return outputFolder(); }, column_);
    optionsPanel_ = new GlobalOptionsPanel(*document_, prompts_, column_);

    projectGroup_ = new QGroupBox(tr(" Project "), column_);
    PlaceGroup(projectGroup_, "GroupBox3", {500, 202, 76, 73});
    newButton_ = MakeButton(projectGroup_, "btnNew", tr("New"), {10, 17, 57, 19});
    openButton_ = MakeButton(projectGroup_, "btnOPEN", {}, {8, 40, 28, 28});
    openButton_->setIcon(ButtonIcon(ButtonPicture::Open));
    openButton_->setIconSize({20, 20});
    openButton_->setToolTip(tr("Open"));
    openButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    recentMenu_ = new QMenu(this);
    recentMenu_->setObjectName(QStringLiteral("popUpRecent"));
    saveButton_ = MakeButton(projectGroup_, "btnSAVE", {}, {40, 40, 28, 28});
    saveButton_->setIcon(QIcon(savedPicture_));
    saveButton_->setIconSize(savedPicture_.size());
    saveButton_->setToolTip(tr("Save"));
    saveButton_->setContextMenuPolicy(Qt::CustomContextMenu);
    saveMenu_ = new QMenu(this);
    saveMenu_->setObjectName(QStringLiteral("popUpSave"));
    saveAction_ = saveMenu_->addAction(tr("Save"));
    saveAction_->setObjectName(QStringLiteral("mnuSave"));
    saveAsAction_ = saveMenu_->addAction(tr("Save As..."));
    saveAsAction_->setObjectName(QStringLiteral("mnuSaveAs"));

    buildTestButton_ = MakeButton(column_, "btnBuild_Test", tr("Build and Test"), {247, 293, 106, 30});
    buildTestButton_->setIcon(ButtonIcon(ButtonPicture::BuildTest));
    buildButton_ = MakeButton(column_, "btnBuild", tr("Build"), {359, 293, 106, 30});
    buildButton_->setIcon(ButtonIcon(ButtonPicture::Build));
    browseOutButton_ = MakeButton(column_, "btnBrowseOUT", tr("Browse \"Out\""), {471, 293, 106, 30});
    browseOutButton_->setIcon(ButtonIcon(ButtonPicture::BrowseOut));

    helpPanel_ = new QFrame(column_);
    helpPanel_->setObjectName(QStringLiteral("panelHelp"));
    helpPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    helpPanel_->setGeometry(247, 328, 331, 90);
    helpText_ = new QPlainTextEdit(helpPanel_);
    helpText_->setObjectName(QStringLiteral("Memo1"));
    helpText_->setGeometry(2, 2, 327, 86);
    helpText_->setReadOnly(true);
    helpText_->setFrameShape(QFrame::NoFrame);
    helpText_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = helpText_->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    helpText_->setPalette(memoPalette);
    helpText_->setPlainText(HelpPanelText());

    helpButton_ = MakeButton(column_, "btnMoreHelp", tr("Help"), {473, 422, 104, 26});
    helpButton_->setFont(HelpButtonFont());

    // The find field stands over the tree while it is open.
    findBar_ = new FindBar(treePane_);

    // The status bar says what Build and Remove did; after a build it offers the page.
    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("statusBar"));
    statusBar_->setSizeGripEnabled(false);
    openPageButton_ = new QPushButton(laterTexts_.openPage, statusBar_);
    openPageButton_->setObjectName(QStringLiteral("btnOpenPage"));
    openPageButton_->setFlat(true);
    openPageButton_->setAutoDefault(false);
    openPageButton_->setCursor(Qt::PointingHandCursor);
    // It reads as the link it is.
    QFont linkFont = openPageButton_->font();
    linkFont.setUnderline(true);
    openPageButton_->setFont(linkFont);
    QPalette linkPalette = openPageButton_->palette();
    linkPalette.setColor(QPalette::ButtonText, linkPalette.color(QPalette::Link));
    openPageButton_->setPalette(linkPalette);
    statusBar_->addPermanentWidget(openPageButton_);
    openPageButton_->hide();

    // Keyboard order: the tree (with its find field) on the left, then the column from the
    // top, then the status bar.
    QList<QWidget*> order{findBar_, treeView_, addFolderButton_, addDocumentButton_, removeButton_};
    order << propertyPanel_->tabOrder() << optionsPanel_->tabOrder();
    order << QList<QWidget*>{newButton_,       openButton_, saveButton_, buildTestButton_, buildButton_,
                             browseOutButton_, helpText_,   helpButton_, openPageButton_};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    // The designed places, in the client area; the column shows them shifted to its origin.
    for (QWidget* w : QList<QWidget*>{addFolderButton_, addDocumentButton_, removeButton_, propertyPanel_,
                                      optionsPanel_, projectGroup_, buildTestButton_, buildButton_,
                                      browseOutButton_, helpPanel_, helpButton_})
        rightColumn_.emplace_back(w, w->geometry());
    showAddedTexts();
}

void MainWindow::showAddedTexts()
{
    const int autoClose = AddedTexts::lineOf(AddedText::AutoClose);
    optionsPanel_->applyLanguageLine(autoClose, addedTexts_[AddedText::AutoClose]);
    findBar_->setPlaceholderText(addedTexts_[AddedText::FindHint]);
    findBar_->setToolTip(addedTexts_[AddedText::FindTip]);
}

template <class Sender, class Signal, class Handler>
void MainWindow::connectGuarded(Sender* sender, Signal signal, Handler handler)
{
    // Handlers take the signal's arguments when they need them.
    connect(sender, signal, this, [this, handler](auto&&... args) {
        guarded([&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

void MainWindow::connectHandlers()
{
    TreeEditor& editor = *treeEditor_;
    connectGuarded(addFolderButton_, &QPushButton::clicked, [&editor] { editor.addFolder(); });
    connectGuarded(addFolderButton_, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { addFolderMenu_->popup(addFolderButton_->mapToGlobal(pos)); });
    connectGuarded(importAction_, &QAction::triggered, [this] { importSite(); });
    connectGuarded(addDocumentButton_, &QPushButton::clicked, [&editor] { editor.addDocument(); });
    connectGuarded(removeButton_, &QPushButton::clicked, [&editor] { editor.removeSelected(); });
    connectGuarded(newButton_, &QPushButton::clicked, [this] { newProject(); });
    connectGuarded(openButton_, &QPushButton::clicked, [this] { openProject(); });
    connectGuarded(saveButton_, &QPushButton::clicked, [this] { saveOrSaveAs(); });
    connectGuarded(saveButton_, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { saveMenu_->popup(saveButton_->mapToGlobal(pos)); });
    connectGuarded(saveAction_, &QAction::triggered, [this] { saveProject(document_->fileName()); });
    connectGuarded(openButton_, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { showRecentProjects(openButton_->mapToGlobal(pos)); });
    connectGuarded(saveAsAction_, &QAction::triggered, [this] { saveAs(); });
    connectGuarded(buildTestButton_, &QPushButton::clicked, [this] { build(true); });
    connectGuarded(buildButton_, &QPushButton::clicked, [this] { build(false); });
    connectGuarded(browseOutButton_, &QPushButton::clicked, [this] { browseOutFolder(); });
    connectGuarded(helpButton_, &QPushButton::clicked, [this] { openHelp(); });
    connectGuarded(optionsPanel_, &GlobalOptionsPanel::colorsRequested, [this] { showColors(); });
    connectGuarded(findBar_, &FindBar::findRequested,
                   [&editor](const QString& text, bool next) { editor.findNext(text, next); });
    connectGuarded(findBar_, &FindBar::closeRequested, [this] { closeFind(); });
    connectGuarded(openPageButton_, &QPushButton::clicked,
                   [this] { prompts_.shellOpen(outputFolder() + QStringLiteral("/index.html")); });
    connect(&editor, &TreeEditor::removed, this, &MainWindow::showRemoved);
    connect(splitter_, &QSplitter::splitterMoved, this, &MainWindow::treeWidthDragged);
    // What the bar said was about the project before.
    connect(document_, &ProjectDocument::replaced, this, [this] {
        statusBar_->clearMessage();
        openPageButton_->hide();
    });

    PropertyPanel& panel = *propertyPanel_;
    connect(&editor, &TreeEditor::nodeShown, &panel, [&panel](TreeNode* node) { panel.showNode(node); });
    connect(&editor, &TreeEditor::nothingShown, &panel, [&panel](bool disable) {
        if (disable)
            panel.showNothing();
        else
            panel.clearTexts();
    });
    connect(&editor, &TreeEditor::captionRenamed, &panel, &PropertyPanel::showCaption);
    connect(&editor, &TreeEditor::captionFocusWanted, &panel, &PropertyPanel::focusCaption);
    connect(optionsPanel_, &GlobalOptionsPanel::captionFocusWanted, &panel, &PropertyPanel::focusCaption);
    connect(optionsPanel_, &GlobalOptionsPanel::frameTyped, &panel, &PropertyPanel::showFrameTyped);
    connect(document_, &ProjectDocument::savedChanged, this, &MainWindow::showSavedState);
    // Typing merges into one step until the focus moves on.
    connect(qApp, &QApplication::focusChanged, document_, [this] { document_->endTyping(); });
}

// ---------------------------------------------------------------------------------------------
// Window events

ColorsDialog& MainWindow::colorsDialog()
{
    if (!colors_) colors_ = new ColorsDialog(*document_, *this, this);
    return *colors_;
}

ColorsDialog* MainWindow::colorsDialogIfCreated() const
{
    return colors_;
}

AssociationPrompt* MainWindow::associationPrompt() const
{
    return associationPrompt_;
}

AssociationPrompt* MainWindow::createAssociationPrompt(platform::FileAssociation& association)
{
    delete associationPrompt_.data();
    // The never-ask flag's key ends in the version text, which the language file may have replaced.
    associationPrompt_ = new AssociationPrompt(*this, association, version_, this);
    return associationPrompt_;
}

void MainWindow::afterShown()
{
    // 1. The project named on the command line. An error there skips the association offer.
    if (!startupArguments_.isEmpty() && !guarded([this] { openProject(startupArguments_.front()); })) return;
    // 2. The file-type association offer.
    if (associationPrompt_) guarded([this] { associationPrompt_->Offer(); });
}

void MainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own key events tell a held key from a new press.
    escape_->watch(windowHandle());
    if (shownOnce_) return;
    shownOnce_ = true;
    if (const QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        // A screen smaller than the designed window (a laptop at twice the scale) gets a
        // smaller one, down to the minimum; the column scrolls.
        const QSize frame = frameGeometry().size() - size();
        const QSize room = (desktop.size() - frame).expandedTo(minimumSize());
        if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
        const QSize outer = frameGeometry().size();
        move(desktop.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
    applyMinimumOuterSize();
    // The frame is known only once the window manager has framed the window.
    QTimer::singleShot(0, this, [this] {
        applyMinimumOuterSize();
        afterShown();
        emit shown();
    });
}

void MainWindow::applyMinimumOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize wanted = (kMinimumOuterSize +
                          QSize(0, menuBar_->sizeHint().height() + statusBar_->sizeHint().height()) - frame)
                             .expandedTo(QSize(0, 0));
    if (minimumSize() != wanted) setMinimumSize(wanted);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    guarded([&] { canClose = querySaveChanges(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    storeTreeWidth();
    emit closed();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void MainWindow::layoutControls()
{
    const int menuHeight = menuBar_->sizeHint().height();
    const int statusHeight = statusBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, width(), menuHeight);
    statusBar_->setGeometry(0, height() - statusHeight, width(), statusHeight);
    central_->setGeometry(0, menuHeight, width(), height() - menuHeight - statusHeight);
    // The splitter keeps the designed margins around the tree and the column.
    splitter_->setGeometry(kTreePlace.left(), kTreePlace.top(),
                           central_->width() - kTreePlace.left() - (kClientWidth - kColumnPlace.right() - 1),
                           central_->height() - kTreePlace.top() - (kClientHeight - kTreePlace.bottom() - 1));
    shareWidth();
    layoutTreePane();
}

void MainWindow::layoutTreePane()
{
    const QRect pane = treePane_->rect();
    if (findBar_->isVisibleTo(treePane_)) {
        const int findHeight = findBar_->sizeHint().height();
        findBar_->setGeometry(0, 0, pane.width(), findHeight);
        treeView_->setGeometry(pane.adjusted(0, findHeight + 2, 0, 0));
    } else {
        treeView_->setGeometry(pane);
    }
}

void MainWindow::shareWidth()
{
    // Lower than the column, the column scrolls; its scroll bar must not hide its right edge.
    const bool scrolls = splitter_->height() < kColumnPlace.height();
    const int columnMinimum =
        kColumnPlace.width() + (scrolls ? columnScroll_->verticalScrollBar()->sizeHint().width() : 0);
    if (columnScroll_->minimumWidth() != columnMinimum) columnScroll_->setMinimumWidth(columnMinimum);
    const int total = splitter_->width() - kHandleWidth;
    const int extra = total - kTreePlace.width() - kColumnPlace.width();
    // Half of what the window adds (or takes) goes to each side.
    const int tree = std::max(kTreeMinimumWidth, std::min(treeBase_ + extra / 2, total - columnMinimum));
    splitter_->setSizes({tree, std::max(0, total - tree)});
    // The splitter resizes its children itself only once it is shown.
    treePane_->setGeometry(0, 0, tree, splitter_->height());
    columnScroll_->setGeometry(tree + kHandleWidth, 0, std::max(0, total - tree), splitter_->height());
}

void MainWindow::treeWidthDragged()
{
    const int total = splitter_->width() - kHandleWidth;
    const int extra = total - kTreePlace.width() - kColumnPlace.width();
    treeBase_ = treePane_->width() - extra / 2;
}

void MainWindow::layoutColumn()
{
    // What the column has beyond its designed size: the panels, the fields and the help panel
    // widen, the help panel takes the height, and what stands right of them moves along.
    const int dx = std::max(0, column_->width() - kColumnPlace.width());
    const int dy = std::max(0, column_->height() - kColumnPlace.height());
    for (const auto& [widget, designed] : rightColumn_) {
        QRect place = designed.translated(-kColumnPlace.topLeft());
        if (widget == propertyPanel_ || widget == optionsPanel_) place.setWidth(place.width() + dx);
        if (widget == projectGroup_) place.translate(dx, 0);
        if (widget == helpPanel_) place.setSize(place.size() + QSize(dx, dy));
        if (widget == helpButton_) place.translate(dx, dy);
        widget->setGeometry(place);
    }
    helpText_->setGeometry(helpPanel_->rect().adjusted(2, 2, -2, -2));
}

void MainWindow::useRecentProjects(Registry& registry)
{
    recent_ = std::make_unique<RecentProjects>(registry);
    registry_ = &registry;
    try {
        const std::string stored = registry.readString(Hive::CurrentUser, kWindowKey, kTreeWidthName);
        bool ok = false;
        const int width = QString::fromStdString(stored).toInt(&ok);
        if (ok && width >= kTreeMinimumWidth && width <= 16384) treeBase_ = width;
    } catch (const Error&) {
        // A width stored as another type is no width; the designed one stays.
    }
    layoutControls();
}

void MainWindow::storeTreeWidth()
{
    if (!registry_) return;
    try {
        registry_->writeString(Hive::CurrentUser, kWindowKey, kTreeWidthName, std::to_string(treeBase_));
    } catch (const Error&) {
        // Only the convenience is lost; the window closes as asked.
    }
}

void MainWindow::showBuilt(std::size_t entries)
{
    statusBar_->showMessage(laterTexts_.built.arg(entries).arg(QDir::toNativeSeparators(outputFolder())));
    openPageButton_->setText(laterTexts_.openPage);
    openPageButton_->show();
}

void MainWindow::showRemoved(const QString& caption)
{
    const QAction* undo = command("actUndo");
    const QString keys = undo && !undo->shortcut().isEmpty()
                             ? undo->shortcut().toString(QKeySequence::NativeText)
                             : QStringLiteral("Ctrl+Z");
    statusBar_->showMessage(laterTexts_.removed.arg(caption, keys));
}

namespace {

// Lays a row of buttons out between the left edge of its first and the right edge of its last
// designed place: as designed while every text fits, else each as wide as its text needs plus
// an even share of what is left. `places` holds the designed places and gets the new ones.
void FitRow(const QList<QPushButton*>& row, std::vector<std::pair<QWidget*, QRect>>& places)
{
    const auto placeOf = [&places](QWidget* w) -> QRect& {
        return std::find_if(places.begin(), places.end(), [w](const auto& p) { return p.first == w; })
            ->second;
    };
    // The text's room only: the style's minimum width is for looks.
    const auto needed = [](QPushButton* b) {
        int content = b->fontMetrics().size(Qt::TextShowMnemonic, b->text()).width();
        if (!b->icon().isNull()) content += b->iconSize().width() + 4;
        return content + b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) +
               2 * b->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b);
    };
    QList<QRect> designed;
    QList<int> widths;
    bool fits = true;
    int total = 0;
    int gap = std::numeric_limits<int>::max();
    for (QPushButton* b : row) {
        designed << placeOf(b);
        widths << needed(b);
        total += widths.back();
        fits = fits && widths.back() <= designed.back().width();
        if (designed.size() > 1)
            gap = std::min(gap, designed.back().left() - designed[designed.size() - 2].right() - 1);
    }
    if (fits) return;
    const int n = int(row.size());
    const int left = designed.front().left();
    const int span = designed.back().right() + 1 - left;
    gap = std::clamp((span - total) / (n - 1), 2, gap);
    const int share = std::max(0, (span - total - gap * (n - 1)) / n);
    int x = left;
    for (int i = 0; i < n; ++i) {
        const QRect place(x, designed[i].y(), widths[i] + share, designed[i].height());
        placeOf(row[i]) = place;
        x = place.right() + 1 + gap;
    }
}

}  // namespace

void MainWindow::fitTexts()
{
    // Once, after the language file: the right-hand column still holds the designed places.
    FitRow({addFolderButton_, addDocumentButton_, removeButton_}, rightColumn_);
    FitRow({buildTestButton_, buildButton_, browseOutButton_}, rightColumn_);
    // Labels take their text's width; the language file may have changed it.
    propertyPanel_->fitLabels();
    optionsPanel_->fitLabels();
    layoutControls();
    layoutColumn();
}

QAction* MainWindow::addCommand(const char* name, const QList<QKeySequence>& keys,
                                std::function<void()> handler)
{
    auto* action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    // Wherever the focus is in this window; the other windows have their own keys.
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connectGuarded(action, &QAction::triggered, std::move(handler));
    return action;
}

void MainWindow::createShortcuts()
{
    TreeEditor& editor = *treeEditor_;
    addCommand("actNew", StandardKeys(QKeySequence::New, {QKeySequence(Qt::CTRL | Qt::Key_N)}),
               [this] { newProject(); });
    addCommand("actOpen", StandardKeys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}),
               [this] { openProject(); });
    addCommand("actSave", StandardKeys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}),
               [this] { saveProject(document_->fileName()); });
    addCommand("actSaveAs",
               StandardKeys(QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
               [this] { saveAs(); });
    addCommand("actUndo", UndoKeys(), [this] { document_->undo(); });
    addCommand("actRedo", RedoKeys(), [this] { document_->redo(); });
    // Delete removes the node unless a text field takes the key for its own text.
    addCommand("actDelete", {QKeySequence(QKeySequence::Delete)}, [&editor] { editor.removeSelected(); });
    addCommand("actRename", {QKeySequence(Qt::Key_F2)}, [&editor] { editor.renameInPlace(); });
    addCommand("actBuild", {QKeySequence(Qt::CTRL | Qt::Key_B)}, [this] { build(false); });
    addCommand("actBuildTest", {QKeySequence(Qt::Key_F5)}, [this] { build(true); });
    addCommand("actMoveUp", {QKeySequence(Qt::ALT | Qt::Key_Up)}, [&editor] { editor.moveSelected(-1); });
    addCommand("actMoveDown", {QKeySequence(Qt::ALT | Qt::Key_Down)}, [&editor] { editor.moveSelected(1); });
    addCommand("actRecent", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
               [this] { showRecentProjects(openButton_->mapToGlobal(QPoint(0, openButton_->height()))); });
    addCommand("actFind", StandardKeys(QKeySequence::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}),
               [this] { showFind(); });
}

void MainWindow::showFind()
{
    if (!findBar_->isVisibleTo(central_)) {
        findBar_->show();
        layoutControls();
    }
    findBar_->setFocus(Qt::ShortcutFocusReason);
    findBar_->selectAll();
}

void MainWindow::closeFind()
{
    findBar_->hide();
    layoutControls();
    treeView_->setFocus(Qt::OtherFocusReason);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Esc clicks the cancel button (Remove). It arrives here only when the focused control
    // has not used it: an in-place edit, an open list, a drag or a message box take it first.
    const auto modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        // Holding the key down must not remove one node after another.
        if (escape_->isFreshPress(event) && removeButton_->isEnabled()) removeButton_->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Saved indicator and shell commands

void MainWindow::showSavedState(bool saved)
{
    saveButton_->setIcon(QIcon(saved ? savedPicture_ : notSavedPicture_));
    saveButton_->setToolTip(saved ? messages_.SaveAsHint : messages_.SaveHint);
}

void MainWindow::openHelp()
{
    prompts_.shellOpen(helpPage_.isEmpty() ? appDir_ + QStringLiteral("Help/index.htm") : helpPage_);
}

void MainWindow::browseOutFolder()
{
    prompts_.shellExplore(outputFolder());
}

}  // namespace dendrix::ui
