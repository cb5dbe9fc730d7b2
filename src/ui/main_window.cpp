#include "main_window.h"

#include "ask_to_associate.h"
#include "byte_text.h"
#include "caption_delegate.h"
#include "colors_form.h"
#include "errors.h"
#include "field_text.h"
#include "held_key.h"
#include "integer.h"
#include "node_tree_view.h"
#include "pictures.h"
#include "prompts.h"
#include "recent_projects.h"
#include "tree_model.h"
#include "updating_guard.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUndoStack>

#include <algorithm>
#include <initializer_list>
#include <limits>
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
// The window may not be made smaller than this, frame included.
constexpr QSize kMinimumOuterSize(446, 450);
// Names of replacement images are looked up from 1 up to the first gap, below this.
constexpr int kImageScanLimit = 10000;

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

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QRect& place)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    // A link or a caption from a file may be longer than a line edit's usual limit.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setGeometry(place);
    return edit;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QPoint& at)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(at);
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QRect& place)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, const QStringList& items, const QRect& place)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(-1);  // filled lists show no item until a node is loaded
    box->setGeometry(place);
    return box;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, const QRect& place)
{
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(QLatin1String(name));
    group->setGeometry(place);
    return group;
}

int ItemIndexOf(const std::string& text, int count)
{
    std::int32_t value = 0;
    return TryParseDecimal(text, value) && value >= 0 && value < count ? value : -1;
}

// The platform's keys for a standard command, plus the usual ones it may lack.
QList<QKeySequence> StandardKeys(QKeySequence::StandardKey key, std::initializer_list<QKeySequence> usual)
{
    QList<QKeySequence> keys = QKeySequence::keyBindings(key);
    for (const QKeySequence& sequence : usual)
        if (!keys.contains(sequence)) keys << sequence;
    return keys;
}

QList<QKeySequence> UndoKeys()
{
    return StandardKeys(QKeySequence::Undo, {QKeySequence(Qt::CTRL | Qt::Key_Z)});
}

QList<QKeySequence> RedoKeys()
{
    return StandardKeys(QKeySequence::Redo,
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
}

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

TForm1::TForm1(Prompts& prompts, const QString& appDir, QWidget* parent) : QWidget(parent), FPrompts(prompts)
{
    FAppDir = appDir;
    InitUiResources();
    FModel = new TreeModel(this);
    FUndo = new QUndoStack(this);
    FEscape = new HeldKey(Qt::Key_Escape, this);
    CreateControls();
    ConnectHandlers();
    CreateShortcuts();
    // A failure here leaves the window created and usable.
    Guarded([this] { FormCreate(); });
    FitTexts();
}

TForm1::~TForm1()
{
    // Closing the window below commits an open in-place edit and moves the focus; by then
    // this object is half gone, so nothing may call back into it.
    FDelegate->edited = nullptr;
    Tree2->acceptDrop = nullptr;
    for (QObject* child : findChildren<QObject*>()) QObject::disconnect(child, nullptr, this, nullptr);
}

void TForm1::CreateControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Dendrix 2.1"));
    setWindowIcon(ButtonIcon(ButtonPicture::Window));
    setFont(FormFont());
    resize(kClientWidth, kClientHeight);

    picSAVED = SavedPicture();
    picNOT_SAVED = NotSavedPicture();

    btnAddFolder = MakeButton(this, "btnAddFolder", tr("New Folder"), {245, 8, 100, 29});
    btnAddFolder->setIcon(ButtonIcon(ButtonPicture::AddFolder));
    btnAddFolder->setIconSize({20, 20});
    btnAddFolder->setContextMenuPolicy(Qt::CustomContextMenu);
    popUpAddFolder = new QMenu(this);
    popUpAddFolder->setObjectName(QStringLiteral("popUpAddFolder"));
    mnuImport = popUpAddFolder->addAction(tr("Import..."));
    mnuImport->setObjectName(QStringLiteral("mnuImport"));
    btnAddDoc = MakeButton(this, "btnAddDoc", tr("Document"), {362, 8, 100, 29});
    btnAddDoc->setIcon(ButtonIcon(ButtonPicture::AddDocument));
    btnAddDoc->setIconSize({20, 20});
    btnRemove = MakeButton(this, "btnRemove", tr("Remove"), {478, 8, 100, 29});
    btnRemove->setIcon(ButtonIcon(ButtonPicture::Remove));

    GroupBox1 = MakeGroup(this, "GroupBox1", tr(" Properties "), {247, 47, 331, 145});
    lblCaption = MakeLabel(GroupBox1, "lblCaption", tr("Caption:"), {8, 25});
    txtCaption = MakeEdit(GroupBox1, "txtCaption", {84, 21, 239, 21});
    lblLink = MakeLabel(GroupBox1, "lblLink", tr("Link:"), {8, 49});
    txtURL = MakeEdit(GroupBox1, "txtURL", {84, 45, 216, 21});
    lblLinkTarget = MakeLabel(GroupBox1, "lblLinkTarget", tr("Link target:"), {8, 73});
    boxTarget = MakeList(GroupBox1, "boxTarget", {QStringLiteral("main_frame"), tr("_blank (new window)")},
                         {84, 69, 239, 21});
    lblInitialState = MakeLabel(GroupBox1, "lblInitialState", tr("Initial state:"), {8, 97});
    boxOpenFolder = MakeList(GroupBox1, "boxOpenFolder", {tr("Closed"), tr("Opened")}, {84, 93, 239, 21});
    btnBrowseLink = MakeButton(GroupBox1, "btnBrowseLink", QStringLiteral("..."), {302, 45, 21, 20});
    // The image box's label stands below the group's visible area; the box shows its text as
    // a placeholder instead.
    lblImage = MakeLabel(GroupBox1, "lblImage", tr("Replace default image with:"), {8, 150});
    boxImg = MakeList(GroupBox1, "boxImg", {}, {8, 117, 315, 21});
    boxImg->setEditable(true);
    boxImg->setInsertPolicy(QComboBox::NoInsert);
    boxImg->setCompleter(nullptr);  // what is typed is what the node gets
    boxImg->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    boxImg->lineEdit()->setPlaceholderText(lblImage->text());
    EnableTargetBox(false);
    EnableStateBox(false);
    EnableImageBox(false);

    GroupBox2 = MakeGroup(this, "GroupBox2", tr(" Global Properties "), {249, 198, 233, 90});
    lblTFRAME = MakeLabel(GroupBox2, "lblTFRAME", tr("Target Frame:"), {8, 22});
    txtTFRAME = MakeEdit(GroupBox2, "txtTFRAME", {84, 18, 141, 21});
    txtTFRAME->setText(QStringLiteral("main_frame"));
    chkUSETEXTLINKS = new QCheckBox(tr("Use text links"), GroupBox2);
    chkUSETEXTLINKS->setObjectName(QStringLiteral("chkUSETEXTLINKS"));
    chkUSETEXTLINKS->setGeometry(8, 44, 150, 17);
    chkUSETEXTLINKS->setChecked(true);
    btnColors = MakeButton(GroupBox2, "btnColors", {}, {197, 45, 28, 28});
    btnColors->setIcon(ButtonIcon(ButtonPicture::Colors));
    btnColors->setIconSize({20, 20});
    btnColors->setToolTip(tr("Colors and Styles"));
    chkAutoClose = new QCheckBox(tr("Auto-close previous folder"), GroupBox2);
    chkAutoClose->setObjectName(QStringLiteral("chkAutoClose"));
    chkAutoClose->setGeometry(8, 66, 185, 17);

    GroupBox3 = MakeGroup(this, "GroupBox3", tr(" Project "), {500, 202, 76, 73});
    btnNew = MakeButton(GroupBox3, "btnNew", tr("New"), {10, 17, 57, 19});
    btnOPEN = MakeButton(GroupBox3, "btnOPEN", {}, {8, 40, 28, 28});
    btnOPEN->setIcon(ButtonIcon(ButtonPicture::Open));
    btnOPEN->setIconSize({20, 20});
    btnOPEN->setToolTip(tr("Open"));
    btnOPEN->setContextMenuPolicy(Qt::CustomContextMenu);
    popUpRecent = new QMenu(this);
    popUpRecent->setObjectName(QStringLiteral("popUpRecent"));
    btnSAVE = MakeButton(GroupBox3, "btnSAVE", {}, {40, 40, 28, 28});
    btnSAVE->setIcon(QIcon(picSAVED));
    btnSAVE->setIconSize(picSAVED.size());
    btnSAVE->setToolTip(tr("Save"));
    btnSAVE->setContextMenuPolicy(Qt::CustomContextMenu);
    popUpSave = new QMenu(this);
    popUpSave->setObjectName(QStringLiteral("popUpSave"));
    mnuSave = popUpSave->addAction(tr("Save"));
    mnuSave->setObjectName(QStringLiteral("mnuSave"));
    mnuSaveAs = popUpSave->addAction(tr("Save As..."));
    mnuSaveAs->setObjectName(QStringLiteral("mnuSaveAs"));

    btnBuild_Test = MakeButton(this, "btnBuild_Test", tr("Build and Test"), {247, 293, 106, 30});
    btnBuild_Test->setIcon(ButtonIcon(ButtonPicture::BuildTest));
    btnBuild = MakeButton(this, "btnBuild", tr("Build"), {359, 293, 106, 30});
    btnBuild->setIcon(ButtonIcon(ButtonPicture::Build));
    btnBrowseOUT = MakeButton(this, "btnBrowseOUT", tr("Browse \"Out\""), {471, 293, 106, 30});
    btnBrowseOUT->setIcon(ButtonIcon(ButtonPicture::BrowseOut));

    panelHelp = new QFrame(this);
    panelHelp->setObjectName(QStringLiteral("panelHelp"));
    panelHelp->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panelHelp->setGeometry(247, 328, 331, 90);
    Memo1 = new QPlainTextEdit(panelHelp);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(2, 2, 327, 86);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette memoPalette = Memo1->palette();
    memoPalette.setColor(QPalette::Base, memoPalette.color(QPalette::Button));
    Memo1->setPalette(memoPalette);
    Memo1->setPlainText(HelpPanelText());

    btnMoreHelp = MakeButton(this, "btnMoreHelp", tr("Help"), {473, 422, 104, 26});
    btnMoreHelp->setFont(HelpButtonFont());

    Tree2 = new NodeTreeView(this);
    Tree2->setObjectName(QStringLiteral("Tree2"));
    Tree2->setGeometry(kTreePlace);
    Tree2->setModel(FModel);
    Tree2->setHeaderHidden(true);
    Tree2->setIndentation(19);
    Tree2->setRootIsDecorated(false);
    Tree2->setUniformRowHeights(true);
    Tree2->setIconSize({16, 22});
    Tree2->setSelectionMode(QAbstractItemView::SingleSelection);
    Tree2->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    Tree2->setAutoScroll(true);
    // The selection stays as visible when the tree does not have the focus.
    QPalette treePalette = Tree2->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        treePalette.setColor(QPalette::Inactive, role, treePalette.color(QPalette::Active, role));
    Tree2->setPalette(treePalette);
    FDelegate = new CaptionDelegate(FPrompts, Tree2);
    Tree2->setItemDelegate(FDelegate);

    // Keyboard order.
    const QList<QWidget*> order{btnAddFolder,    btnAddDoc,     btnRemove,     txtCaption,   txtURL,
                                boxTarget,       boxOpenFolder, btnBrowseLink, boxImg,       txtTFRAME,
                                chkUSETEXTLINKS, btnColors,     chkAutoClose,  btnNew,       btnOPEN,
                                btnSAVE,         btnBuild_Test, btnBuild,      btnBrowseOUT, Memo1,
                                btnMoreHelp,     Tree2};
    for (qsizetype i = 0; i + 1 < order.size(); ++i) setTabOrder(order[i], order[i + 1]);

    for (QWidget* w : QList<QWidget*>{btnAddFolder, btnAddDoc, btnRemove, GroupBox1, GroupBox2, GroupBox3,
                                      btnBuild_Test, btnBuild, btnBrowseOUT, panelHelp, btnMoreHelp})
        FRightColumn.emplace_back(w, w->geometry());

    // The find field stands over the tree while it is open.
    txtFind = new QLineEdit(this);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    // Short, so that it shows whole in the narrow tree of the smallest window.
    txtFind->setPlaceholderText(tr("Find"));
    txtFind->setToolTip(
        tr("Selects the next node whose caption or link contains the text (Enter: next, "
           "Esc: close)"));
    txtFind->setClearButtonEnabled(true);
    txtFind->hide();

    for (QLineEdit* edit : {txtCaption, txtURL, txtTFRAME, boxImg->lineEdit(), txtFind})
        edit->installEventFilter(this);
}

template <class Sender, class Signal, class Handler>
void TForm1::connectGuarded(Sender* sender, Signal signal, Handler handler)
{
    // Handlers take the signal's arguments when they need them.
    connect(sender, signal, this, [this, handler](auto&&... args) {
        Guarded([&] {
            if constexpr (std::is_invocable_v<const Handler&, decltype(args)...>)
                handler(args...);
            else
                handler();
        });
    });
}

void TForm1::ConnectHandlers()
{
    connectGuarded(btnAddFolder, &QPushButton::clicked, [this] { btnAddFolderClick(); });
    connectGuarded(btnAddFolder, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { popUpAddFolder->popup(btnAddFolder->mapToGlobal(pos)); });
    connectGuarded(mnuImport, &QAction::triggered, [this] { mnuImportClick(); });
    connectGuarded(btnAddDoc, &QPushButton::clicked, [this] { btnAddDocClick(); });
    connectGuarded(btnRemove, &QPushButton::clicked, [this] { btnRemoveClick(btnRemove); });
    connectGuarded(txtCaption, &QLineEdit::textChanged, [this] { txtCaptionChange(); });
    connectGuarded(txtURL, &QLineEdit::textChanged, [this] { txtURLChange(); });
    connectGuarded(boxTarget, &QComboBox::currentIndexChanged, [this] { boxTargetChange(); });
    connectGuarded(boxOpenFolder, &QComboBox::currentIndexChanged, [this] { boxOpenFolderChange(); });
    connectGuarded(boxImg, &QComboBox::editTextChanged, [this] { boxImgChange(); });
    connectGuarded(btnBrowseLink, &QPushButton::clicked, [this] { btnBrowseLinkClick(); });
    connectGuarded(txtTFRAME, &QLineEdit::textChanged, [this] { txtTFRAMEChange(); });
    connectGuarded(chkUSETEXTLINKS, &QCheckBox::clicked, [this] { chkUSETEXTLINKSClick(); });
    connectGuarded(chkAutoClose, &QCheckBox::clicked, [this] { chkAutoCloseClick(); });
    connectGuarded(btnColors, &QPushButton::clicked, [this] { btnColorsClick(); });
    connectGuarded(btnNew, &QPushButton::clicked, [this] { btnNewClick(); });
    connectGuarded(btnOPEN, &QPushButton::clicked, [this] { btnOPENClick(); });
    connectGuarded(btnSAVE, &QPushButton::clicked, [this] { btnSAVEClick(); });
    connectGuarded(btnSAVE, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { popUpSave->popup(btnSAVE->mapToGlobal(pos)); });
    connectGuarded(mnuSave, &QAction::triggered, [this] { mnuSaveClick(); });
    connectGuarded(btnOPEN, &QWidget::customContextMenuRequested,
                   [this](const QPoint& pos) { ShowRecentProjects(btnOPEN->mapToGlobal(pos)); });
    connectGuarded(mnuSaveAs, &QAction::triggered, [this] { mnuSaveAsClick(); });
    connectGuarded(btnBuild_Test, &QPushButton::clicked, [this] { btnBuildTestClick(btnBuild_Test); });
    connectGuarded(btnBuild, &QPushButton::clicked, [this] { btnBuildTestClick(btnBuild); });
    connectGuarded(btnBrowseOUT, &QPushButton::clicked, [this] { btnBrowseOUTClick(); });
    connectGuarded(btnMoreHelp, &QPushButton::clicked, [this] { btnMoreHelpClick(); });
    connectGuarded(txtFind, &QLineEdit::textEdited, [this] { FindNext(false); });

    connectGuarded(Tree2, &NodeTreeView::mousePressed,
                   [this](Qt::MouseButton button, const QPoint& pos) { Tree2MouseDown(button, pos); });
    connectGuarded(Tree2, &NodeTreeView::mouseReleased,
                   [this](Qt::MouseButton button, const QPoint& pos) { Tree2MouseUp(button, pos); });
    connectGuarded(Tree2, &NodeTreeView::nodeDropped,
                   [this](TreeNode* source, TreeNode* target) { Tree2DragDrop(source, target); });
    connectGuarded(Tree2, &QTreeView::expanded, [this](const QModelIndex& index) { Tree2Expanding(index); });
    connectGuarded(Tree2, &QTreeView::collapsed,
                   [this](const QModelIndex& index) { Tree2Collapsing(index); });
    connectGuarded(Tree2->selectionModel(), &QItemSelectionModel::selectionChanged,
                   [this] { Tree2SelectionChanged(); });
    // The saved indicator follows the history: undoing back to the saved point is "saved".
    connect(FUndo, &QUndoStack::cleanChanged, this, [this](bool clean) { SetSavedState(clean); });
    // Typing merges into one step until the focus moves on.
    connect(qApp, &QApplication::focusChanged, this, [this] { EndTyping(); });
    Tree2->acceptDrop = [this](TreeNode* source, TreeNode* target) {
        bool accept = false;
        Guarded([&] { accept = Tree2DragOver(source, target); });
        return accept;
    };
    FDelegate->edited = [this](const QModelIndex& index, const QString& text) {
        if (TreeNode* node = TreeModel::nodeOf(index)) Tree2Edited(node, text);
    };
}

// ---------------------------------------------------------------------------------------------
// Window events

void TForm1::FormCreate()
{
    FVersion = QStringLiteral("2.1");
    FTitle = QStringLiteral("Dendrix ") + FVersion;
    if (!FAppDir.endsWith(QLatin1Char('/'))) FAppDir += QLatin1Char('/');
    FProjectFile.clear();
    FSaved = true;
    FUpdating = false;
    FFrameShown = txtTFRAME->text();
    ScanCustomImages();
    FMessages = MainMessages{};
    if (LanguageFileExists()) ApplyLanguage();
}

void TForm1::FormShow()
{
    // 1. The project named on the command line. An error there skips the association offer.
    if (!FStartupArguments.isEmpty() && !Guarded([this] { OpenProject(FStartupArguments.front()); })) return;
    // 2. The file-type association offer.
    if (FAskToAssociate) Guarded([this] { FAskToAssociate->Offer(); });
}

TfrmAskToAssociate* TForm1::frmAskToAssociate() const
{
    return FAskToAssociate;
}

TfrmAskToAssociate* TForm1::CreateAssociationPrompt(platform::FileAssociation& association)
{
    delete FAskToAssociate.data();
    // The never-ask flag's key ends in the version text, which the language file may have replaced.
    FAskToAssociate = new TfrmAskToAssociate(*this, association, FVersion, this);
    return FAskToAssociate;
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The window system's own key events tell a held key from a new press.
    FEscape->watch(windowHandle());
    if (FShown) return;
    FShown = true;
    if (const QScreen* screen = this->screen()) {
        const QRect desktop = screen->availableGeometry();
        const QSize outer = frameGeometry().size();
        move(desktop.center() - QPoint(outer.width() / 2, outer.height() / 2));
    }
    ApplyMinimumOuterSize();
    // The frame is known only once the window manager has framed the window; FormShow runs
    // once the window is up.
    QTimer::singleShot(0, this, [this] {
        ApplyMinimumOuterSize();
        FormShow();
        emit formShown();
    });
}

void TForm1::ApplyMinimumOuterSize()
{
    const QSize frame = frameGeometry().size() - geometry().size();
    const QSize wanted = (kMinimumOuterSize - frame).expandedTo(QSize(0, 0));
    if (minimumSize() != wanted) setMinimumSize(wanted);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    bool canClose = false;
    Guarded([&] { canClose = FormCloseQuery(); });
    if (!canClose) {
        event->ignore();
        return;
    }
    event->accept();
    emit formClosed();
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutControls();
}

void TForm1::LayoutControls()
{
    // The tree follows all four edges; the right-hand column follows the right edge only.
    const int dx = width() - kClientWidth;
    const int dy = height() - kClientHeight;
    const QRect tree = kTreePlace.adjusted(0, 0, dx, dy);
    if (txtFind->isVisibleTo(this)) {
        const int findHeight = txtFind->sizeHint().height();
        txtFind->setGeometry(tree.x(), tree.y(), tree.width(), findHeight);
        Tree2->setGeometry(tree.adjusted(0, findHeight + 2, 0, 0));
    } else {
        Tree2->setGeometry(tree);
    }
    for (const auto& [widget, place] : FRightColumn) widget->setGeometry(place.translated(dx, 0));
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

void TForm1::FitTexts()
{
    // Once, after the language file: the right-hand column still holds the designed places.
    FitRow({btnAddFolder, btnAddDoc, btnRemove}, FRightColumn);
    FitRow({btnBuild_Test, btnBuild, btnBrowseOUT}, FRightColumn);
    // Labels take their text's width; the language file may have changed it.
    for (QLabel* label : {lblCaption, lblLink, lblLinkTarget, lblInitialState, lblImage, lblTFRAME})
        label->adjustSize();
    LayoutControls();
}

void TForm1::CreateShortcuts()
{
    const auto add = [this](const char* name, QList<QKeySequence> keys, auto handler) {
        auto* action = new QAction(this);
        action->setObjectName(QLatin1String(name));
        action->setShortcuts(keys);
        // Wherever the focus is in this window; the other windows have their own keys.
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connectGuarded(action, &QAction::triggered, handler);
        return action;
    };
    add("actNew", StandardKeys(QKeySequence::New, {QKeySequence(Qt::CTRL | Qt::Key_N)}),
        [this] { btnNewClick(); });
    add("actOpen", StandardKeys(QKeySequence::Open, {QKeySequence(Qt::CTRL | Qt::Key_O)}),
        [this] { btnOPENClick(); });
    add("actSave", StandardKeys(QKeySequence::Save, {QKeySequence(Qt::CTRL | Qt::Key_S)}),
        [this] { mnuSaveClick(); });
    add("actSaveAs", StandardKeys(QKeySequence::SaveAs, {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}),
        [this] { mnuSaveAsClick(); });
    add("actUndo", UndoKeys(), [this] { Undo(); });
    add("actRedo", RedoKeys(), [this] { Redo(); });
    // Delete removes the node unless a text field takes the key for its own text.
    add("actDelete", {QKeySequence(QKeySequence::Delete)}, [this] { btnRemoveClick(btnRemove); });
    add("actRename", {QKeySequence(Qt::Key_F2)}, [this] { RenameInPlace(); });
    add("actBuild", {QKeySequence(Qt::CTRL | Qt::Key_B)}, [this] { btnBuildTestClick(btnBuild); });
    add("actBuildTest", {QKeySequence(Qt::Key_F5)}, [this] { btnBuildTestClick(btnBuild_Test); });
    add("actMoveUp", {QKeySequence(Qt::ALT | Qt::Key_Up)}, [this] { MoveSelected(-1); });
    add("actMoveDown", {QKeySequence(Qt::ALT | Qt::Key_Down)}, [this] { MoveSelected(1); });
    add("actRecent", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O)},
        [this] { ShowRecentProjects(btnOPEN->mapToGlobal(QPoint(0, btnOPEN->height()))); });
    add("actFind", StandardKeys(QKeySequence::Find, {QKeySequence(Qt::CTRL | Qt::Key_F)}),
        [this] { ShowFind(); });
}

void TForm1::RenameInPlace()
{
    TreeNode* node = selectedNode();
    if (!node) return;
    Tree2->setFocus(Qt::ShortcutFocusReason);
    Tree2->edit(FModel->indexOf(node));
}

void TForm1::MoveSelected(int delta)
{
    // Among its siblings only: the top level holds the root, which stays first.
    TreeNode* node = selectedNode();
    if (!node || !node->parent()) return;
    const int row = node->row() + delta;
    if (row < 0 || row >= node->parent()->childCount()) return;
    ViewState before;
    before.selected = PathOf(node);
    TreeNode* moved = PushMove(node, node->parent(), row, before, true);
    selectNode(moved);
    ShowNodeProperties(moved);
}

void TForm1::ShowFind()
{
    if (!txtFind->isVisibleTo(this)) {
        txtFind->show();
        LayoutControls();
    }
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
}

void TForm1::CloseFind()
{
    txtFind->hide();
    LayoutControls();
    Tree2->setFocus(Qt::OtherFocusReason);
}

bool TForm1::FindNext(bool skipSelected)
{
    const QString text = txtFind->text();
    const NodeTree& nodes = tree();
    if (text.isEmpty() || nodes.empty()) return false;
    const std::vector<TreeNode*>& order = nodes.preOrder();
    const std::size_t count = order.size();
    const TreeNode* selected = selectedNode();
    std::size_t start = selected ? nodes.absoluteIndex(selected) + (skipSelected ? 1 : 0) : 0;
    for (std::size_t i = 0; i < count; ++i) {
        TreeNode* node = order[(start + i) % count];
        if (ToQt(node->caption()).contains(text, Qt::CaseInsensitive) ||
            ToQt(node->link()).contains(text, Qt::CaseInsensitive)) {
            selectNode(node);
            ShowNodeProperties(node);
            return true;
        }
    }
    return false;
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    // Esc clicks the cancel button (Remove). It arrives here only when the focused control
    // has not used it: an in-place edit, an open list, a drag or a message box take it first.
    const auto modifiers =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
        event->accept();
        // Holding the key down must not remove one node after another.
        if (FEscape->isFreshPress(event) && btnRemove->isEnabled()) btnRemove->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // A text field would take undo and redo for its own text; here they undo the edits.
        const auto* key = static_cast<QKeyEvent*>(event);
        // As QKeyEvent::matches compares: the keypad and group switch make no difference.
        const QKeySequence pressed(QKeyCombination(
            key->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier), Qt::Key(key->key())));
        if (UndoKeys().contains(pressed) || RedoKeys().contains(pressed)) {
            event->ignore();
            return true;
        }
    }
    if (watched == txtFind && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Closes the field; never the Remove that Esc is elsewhere.
            Guarded([this] { CloseFind(); });
            return true;
        }
        if (IsEnter(key->key())) {
            Guarded([this] { FindNext(true); });
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        bool consumed = false;
        Guarded([&] {
            if (watched == txtCaption) consumed = txtCaptionKeyPress(key);
            if (watched == txtURL) consumed = txtURLKeyPress(key);
            if (watched == txtTFRAME) consumed = txtTFRAMEKeyPress(key);
        });
        if (consumed) return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// Saved indicator and shell commands

void TForm1::SetSavedState(bool Saved)
{
    if (Saved) {
        // What is saved now is the point that undoing back to shows as saved again; typing
        // on must not merge into the step that was saved.
        EndTyping();
        FUndo->setClean();
    }
    if (Saved == FSaved) return;
    if (Saved) {
        btnSAVE->setIcon(QIcon(picSAVED));
        btnSAVE->setToolTip(FMessages.SaveAsHint);
    } else {
        btnSAVE->setIcon(QIcon(picNOT_SAVED));
        btnSAVE->setToolTip(FMessages.SaveHint);
    }
    FSaved = Saved;
}

void TForm1::ShellOpen(const QString& fileName)
{
    FPrompts.shellOpen(fileName);
}

void TForm1::btnMoreHelpClick()
{
    ShellOpen(FHelpPage.isEmpty() ? FAppDir + QStringLiteral("Help/index.htm") : FHelpPage);
}

void TForm1::btnBrowseOUTClick()
{
    FPrompts.shellExplore(FAppDir + QStringLiteral("out"));
}

// ---------------------------------------------------------------------------------------------
// Data access

const NodeTree& TForm1::tree() const
{
    return FModel->tree();
}

GlobalOptions TForm1::globalOptions() const
{
    GlobalOptions options;
    options.TargetFrame = FromQt(txtTFRAME->text());
    options.UseTextLinks = chkUSETEXTLINKS->isChecked();
    options.AutoClose = chkAutoClose->isChecked();
    // The colors dialog holds the web option; a window without one has it off.
    options.RememberFolders = frmColors() && frmColors()->rememberFolders();
    return options;
}

void TForm1::setGlobalOptions(const GlobalOptions& options)
{
    UpdatingGuard guard(FUpdating);
    const QString frame = ToQt(options.TargetFrame);
    FFrameShown = frame;
    txtTFRAME->setText(frame);
    boxTarget->setItemText(0, frame);
    chkUSETEXTLINKS->setChecked(options.UseTextLinks);
    chkAutoClose->setChecked(options.AutoClose);
    if (frmColors()) frmColors()->setRememberFolders(options.RememberFolders);
}

TreeNode* TForm1::selectedNode() const
{
    const QModelIndexList selected = Tree2->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : TreeModel::nodeOf(selected.front());
}

void TForm1::selectNode(TreeNode* node)
{
    const bool wasSelecting = std::exchange(FSelecting, true);
    if (!node) {
        Tree2->selectionModel()->clear();
    } else {
        // Ancestors open from the top down, each as if the user had opened it.
        std::vector<TreeNode*> chain;
        for (TreeNode* up = node->parent(); up; up = up->parent()) chain.push_back(up);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) expandNode(*it);
        const QModelIndex index = FModel->indexOf(node);
        Tree2->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        Tree2->scrollTo(index);
    }
    FSelecting = wasSelecting;
}

void TForm1::expandNode(TreeNode* node)
{
    const QModelIndex index = FModel->indexOf(node);
    if (!Tree2->isExpanded(index)) Tree2->expand(index);
}

void TForm1::Tree2SelectionChanged()
{
    EndTyping();
    // The program loads the panel itself after its own moves, and a structural edit moves the
    // selection while the tree is half-changed; every other change is the user's.
    if (FSelecting || FModel->changingStructure()) return;
    if (TreeNode* node = selectedNode()) ShowNodeProperties(node);
}

void TForm1::FocusCaption()
{
    txtCaption->setFocus(Qt::OtherFocusReason);
    txtCaption->selectAll();
}

// ---------------------------------------------------------------------------------------------
// Tree editing commands

TreeNode* TForm1::NewFolderParent() const
{
    TreeNode* selected = selectedNode();
    if (!selected) return tree().empty() ? nullptr : tree().root();
    // A file can make a top-level document: then none.
    return selected->isDocument() ? selected->parent() : selected;
}

void TForm1::btnAddFolderClick()
{
    QString caption = FMessages.NewFolder;
    if (!selectedNode()) caption = tree().empty() ? FMessages.RootFolder : QStringLiteral("Folder");
    AddNode(NewFolderParent(), caption, nkClosedFolder, FolderRecord(), tr("Add Folder"));
}

void TForm1::btnAddDocClick()
{
    TreeNode* selected = selectedNode();
    if (!selected) {
        FPrompts.message(this, FMessages.SelectFolder);
        return;
    }
    TreeNode* parent = selected->isDocument() && selected->parent() ? selected->parent() : selected;
    AddNode(parent, FMessages.NewDocument, nkDocument, DocumentRecord(), tr("Add Document"));
}

TreeNode* TForm1::AddNode(TreeNode* parent, const QString& caption, std::int32_t imageIndex,
                          const TMyRec& record, const QString& stepName)
{
    TreeNode* node = InsertAsLastChild(parent, {{0, FromQt(caption), imageIndex, record}}, stepName, false);
    FocusCaption();
    return node;
}

TreeNode* TForm1::InsertAsLastChild(TreeNode* parent, Subtree subtree, const QString& stepName, bool showOpen)
{
    EndTyping();
    ViewState before;
    before.selected = PathOf(selectedNode());
    before.expanded = ChainExpansion(parent);
    const int row = parent ? parent->childCount() : static_cast<int>(tree().topLevel().size());
    auto* command = new InsertSubtreeCommand(*this, stepName, parent, row, std::move(subtree));
    command->setViewBefore(std::move(before));
    FUndo->push(command);
    TreeNode* top = command->inserted();
    selectNode(top);
    if (showOpen) expandNode(top);
    ShowNodeProperties(top);
    ViewState after;
    after.selected = PathOf(top);
    if (showOpen) after.expanded = ChainExpansion(top);
    command->setViewAfter(std::move(after));
    return top;
}

std::vector<std::pair<NodePath, bool>> TForm1::ChainExpansion(const TreeNode* node) const
{
    std::vector<std::pair<NodePath, bool>> chain;
    for (; node; node = node->parent()) chain.emplace_back(PathOf(node), isExpanded(node));
    std::reverse(chain.begin(), chain.end());
    return chain;
}

TreeNode* TForm1::NeighbourAfterRemoval(const TreeNode* node) const
{
    if (TreeNode* next = node->nextSibling()) return next;
    const NodeList siblings = node->parent() ? node->parent()->children() : tree().topLevel();
    if (node->row() > 0) return siblings[static_cast<std::size_t>(node->row() - 1)];
    return node->parent();
}

void TForm1::btnRemoveClick(QObject* sender)
{
    TreeNode* node = selectedNode();
    if (!node) {
        FPrompts.message(this, FMessages.NothingSelected);
        return;
    }
    if (node->level() == 0 && sender != btnNew) {
        if (FPrompts.askYesNo(this, FMessages.RemoveRoot) != Answer::Yes) return;
    }
    TreeNode* next = NeighbourAfterRemoval(node);
    if (sender == btnNew) {
        // New starts a new history: nothing to undo.
        FModel->removeNode(node);
    } else {
        EndTyping();
        auto* command = new RemoveSubtreeCommand(*this, tr("Remove"), node);
        ViewState before;
        before.selected = PathOf(node);
        command->setViewBefore(std::move(before));
        FUndo->push(command);
        ViewState after;
        after.selected = PathOf(next);
        command->setViewAfter(std::move(after));
    }
    selectNode(next);
    if (next)
        ShowNodeProperties(next);
    else
        ClearPanel();
}

void TForm1::ClearPanel()
{
    UpdatingGuard guard(FUpdating);
    txtCaption->clear();
    txtURL->clear();
}

void TForm1::Tree2Edited(TreeNode* node, const QString& text)
{
    const QString caption = CleanCaptionText(text);
    if (node == selectedNode()) {
        UpdatingGuard guard(FUpdating);
        txtCaption->setText(caption);
    }
    EndTyping();
    PushNodeText(node, NodeText::Caption, FromQt(caption), 0);
}

void TForm1::PushNodeText(TreeNode* node, NodeText field, std::string value, int typing)
{
    auto* command = new NodeTextCommand(*this, tr("Edit"), node, field, std::move(value), typing);
    ViewState view;
    view.selected = PathOf(node);
    command->setViewBefore(view);
    command->setViewAfter(view);
    FUndo->push(command);
}

bool TForm1::Tree2DragOver(TreeNode*, TreeNode*)
{
    // Every point of the tree takes the drop; Tree2DragDrop decides what it does.
    return true;
}

void TForm1::Tree2DragDrop(TreeNode* source, TreeNode* target)
{
    if (!source || !target) return;
    if (target->isDocument()) {
        // Refused inside the source's own subtree; a step all the same, which changes nothing.
        int row = target->row();
        if (source->parent() == target->parent() && source->row() < row) --row;
        ViewState before;
        before.selected = PathOf(source);
        before.expanded = ChainExpansion(target->parent());
        TreeNode* parent = target->parent();
        TreeNode* moved = PushMove(source, parent, row, before, true);
        if (parent) expandNode(parent);
        selectNode(moved);
        ShowNodeProperties(moved);
        return;
    }
    const QString* refusal = nullptr;
    if (target == source || target == source->parent())
        refusal = &FMessages.SameNode;
    else if (source == tree().root())
        refusal = &FMessages.CantDragRoot;
    else if (NodeTree::IsAncestorOf(source, target))
        refusal = &FMessages.ParentOntoChild;
    if (refusal) {
        FPrompts.beep();
        FPrompts.message(this, *refusal);
        return;
    }
    ViewState before;
    before.selected = PathOf(source);
    before.expanded = ChainExpansion(target);
    TreeNode* moved = PushMove(source, target, target->childCount(), before, false);
    expandNode(target);
    // The moved node stays the selected one, in its new place.
    selectNode(moved);
    ShowNodeProperties(moved);
}

TreeNode* TForm1::PushMove(TreeNode* node, TreeNode* newParent, int row, const ViewState& before,
                           bool keepOpen)
{
    EndTyping();
    auto* command = new MoveCommand(*this, tr("Move"), node, newParent, row, keepOpen);
    command->setViewBefore(before);
    FUndo->push(command);
    TreeNode* moved = command->moved();
    ViewState after;
    after.selected = PathOf(moved);
    if (newParent) after.expanded = ChainExpansion(moved->parent());
    for (auto& step : after.expanded) step.second = true;
    command->setViewAfter(std::move(after));
    return moved;
}

void TForm1::Tree2MouseDown(Qt::MouseButton button, const QPoint& pos)
{
    // With the left button the tree has already selected the node under the pointer.
    if (!selectedNode()) return;
    if (button == Qt::RightButton) {
        // Over empty space this clears the selection: the way to add a folder under the root.
        TreeNode* hit = TreeModel::nodeOf(Tree2->indexAt(pos));
        selectNode(hit);
        if (hit) ShowNodeProperties(hit);
        return;
    }
    ShowNodeProperties(selectedNode());
}

void TForm1::Tree2MouseUp(Qt::MouseButton, const QPoint& pos)
{
    // Moving the focus would close (and commit) an in-place edit that is open.
    if (!Tree2->indexAt(pos).isValid() || Tree2->isEditing()) return;
    FocusCaption();
}

void TForm1::Tree2Expanding(const QModelIndex& index)
{
    TreeNode* node = TreeModel::nodeOf(index);
    if (!node) return;
    if (node->childCount() == 0) {
        // Nothing to open: the node stays closed with its image, and must not count as open
        // later, when it gets its first child.
        const QSignalBlocker quiet(Tree2);
        Tree2->collapse(index);
        return;
    }
    if (!node->isDocument()) FModel->setImageIndex(node, nkOpenFolder);
}

void TForm1::Tree2Collapsing(const QModelIndex& index)
{
    TreeNode* node = TreeModel::nodeOf(index);
    if (!node) return;
    if (!node->isDocument()) FModel->setImageIndex(node, nkClosedFolder);
    // A selection inside the closed folder moves up to it, where the user can see it.
    TreeNode* selected = selectedNode();
    if (selected && selected != node && NodeTree::IsAncestorOf(node, selected)) {
        selectNode(node);
        ShowNodeProperties(node);
    }
}

// ---------------------------------------------------------------------------------------------
// The property panel

void TForm1::ShowNodeProperties(int n)
{
    TreeNode* node = n >= 0 ? tree().nodeAt(static_cast<std::size_t>(n)) : nullptr;
    if (!node) throw Error("List index out of bounds (" + std::to_string(n) + ")");
    ShowNodeProperties(node);
}

void TForm1::ShowNodeProperties(TreeNode* node)
{
    const TMyRec rec = node->recordValue();
    {
        UpdatingGuard guard(FUpdating);
        txtCaption->setText(ToQt(node->caption()));
        txtURL->setText(ToQt(rec.Link));
        // A damaged file may bring a value that is not a decimal item index: no item then.
        boxTarget->setCurrentIndex(ItemIndexOf(rec.Target, boxTarget->count()));
        boxOpenFolder->setCurrentIndex(ItemIndexOf(rec.OpenState, boxOpenFolder->count()));
        const QString image = ToQt(rec.ImageName);
        boxImg->setCurrentIndex(boxImg->findText(image, Qt::MatchExactly | Qt::MatchCaseSensitive));
        boxImg->setEditText(image);
    }
    const bool isDocument = node->isDocument();
    const bool isRoot = node == tree().root();
    EnableTargetBox(isDocument);
    EnableStateBox(!isDocument && !isRoot);
    EnableImageBox(isDocument);
    if (isRoot && !isDocument) {
        // The root is always open in the generated tree; its record keeps what it has.
        UpdatingGuard guard(FUpdating);
        boxOpenFolder->setCurrentIndex(1);
    }
}

void TForm1::EnableTargetBox(bool enabled)
{
    {
        UpdatingGuard guard(FUpdating);
        boxTarget->setEnabled(enabled);
    }
    lblLinkTarget->setEnabled(enabled);
}

void TForm1::EnableStateBox(bool enabled)
{
    {
        UpdatingGuard guard(FUpdating);
        boxOpenFolder->setEnabled(enabled);
    }
    lblInitialState->setEnabled(enabled);
}

void TForm1::EnableImageBox(bool enabled)
{
    {
        UpdatingGuard guard(FUpdating);
        boxImg->setEnabled(enabled);
    }
    lblImage->setEnabled(enabled);
}

QString TForm1::CleanEdit(QLineEdit* edit, QString (*cleaner)(const QString&))
{
    const QString text = edit->text();
    const QString clean = cleaner(text);
    if (clean == text) return clean;
    // Rewritten under the guard, with the cursor where the user had it among the kept characters.
    const int newCursor = static_cast<int>(cleaner(text.left(edit->cursorPosition())).size());
    UpdatingGuard guard(FUpdating);
    edit->setText(clean);
    edit->setCursorPosition(newCursor);
    return clean;
}

void TForm1::WriteSelectedField(NodeText field, std::string value, int typing)
{
    TreeNode* node = selectedNode();
    if (!node) return;
    PushNodeText(node, field, std::move(value), typing);
}

void TForm1::txtCaptionChange()
{
    if (FUpdating) return;
    WriteSelectedField(NodeText::Caption, FromQt(CleanEdit(txtCaption, CleanCaptionText)), FTyping);
}

void TForm1::txtURLChange()
{
    if (FUpdating) return;
    WriteSelectedField(NodeText::Link, FromQt(CleanEdit(txtURL, CleanFieldText)), FTyping);
}

void TForm1::boxTargetChange()
{
    if (FUpdating) return;
    EndTyping();
    WriteSelectedField(NodeText::Target, std::to_string(boxTarget->currentIndex()), 0);
}

void TForm1::boxOpenFolderChange()
{
    if (FUpdating) return;
    EndTyping();
    WriteSelectedField(NodeText::OpenState, std::to_string(boxOpenFolder->currentIndex()), 0);
}

void TForm1::boxImgChange()
{
    if (FUpdating) return;
    WriteSelectedField(NodeText::ImageName, FromQt(CleanEdit(boxImg->lineEdit(), CleanFieldText)), FTyping);
}

void TForm1::txtTFRAMEChange()
{
    if (FUpdating) return;
    const QString clean = CleanEdit(txtTFRAME, CleanFieldText);
    {
        // Entry 0 of the target list names the frame that "0" stands for.
        UpdatingGuard guard(FUpdating);
        boxTarget->setItemText(0, clean);
        boxTarget->setCurrentIndex(0);
    }
    GlobalOptions before = globalOptions();
    before.TargetFrame = FromQt(FFrameShown);
    PushGlobalOptions(before, globalOptions(), FTyping);
}

void TForm1::chkUSETEXTLINKSClick()
{
    if (FUpdating) return;
    EndTyping();
    GlobalOptions before = globalOptions();
    before.UseTextLinks = !before.UseTextLinks;  // the click has already changed it
    PushGlobalOptions(before, globalOptions(), 0);
}

void TForm1::chkAutoCloseClick()
{
    if (FUpdating) return;
    EndTyping();
    GlobalOptions before = globalOptions();
    before.AutoClose = !before.AutoClose;
    PushGlobalOptions(before, globalOptions(), 0);
}

void TForm1::RememberFoldersEdited()
{
    EndTyping();
    GlobalOptions before = globalOptions();
    before.RememberFolders = !before.RememberFolders;
    PushGlobalOptions(before, globalOptions(), 0);
}

void TForm1::PushGlobalOptions(const GlobalOptions& before, const GlobalOptions& after, int typing)
{
    FFrameShown = ToQt(after.TargetFrame);
    FUndo->push(new GlobalOptionsCommand(*this, tr("Global Properties"), before, after, typing));
}

bool TForm1::txtCaptionKeyPress(int key)
{
    if (!IsEnter(key)) return false;
    txtURL->setFocus(Qt::OtherFocusReason);
    txtURL->selectAll();
    return true;
}

bool TForm1::txtURLKeyPress(int key)
{
    if (!IsEnter(key)) return false;
    FocusCaption();
    return true;
}

bool TForm1::txtTFRAMEKeyPress(int key)
{
    if (!IsEnter(key)) return false;
    FocusCaption();
    return true;
}

void TForm1::btnBrowseLinkClick()
{
    FileDialogRequest request;
    request.directory = LastLinkDir.isEmpty() ? FAppDir + QStringLiteral("Projects") : LastLinkDir;
    request.filter = QStringLiteral("HTML Files|*.html;*.htm|All Files|*.*");
    request.defaultSuffix = QStringLiteral("htm");
    const std::optional<QString> chosen = FPrompts.openFileName(this, request);
    if (!chosen) return;
    const QFileInfo file(*chosen);
    txtURL->setText(file.fileName());  // txtURLChange writes the link
    txtURL->setFocus(Qt::OtherFocusReason);
    LastLinkDir = file.absolutePath();
    if (!LastLinkDir.endsWith(QLatin1Char('/'))) LastLinkDir += QLatin1Char('/');
}

// ---------------------------------------------------------------------------------------------
// Undo and redo

void TForm1::Undo()
{
    if (!FUndo->canUndo()) return;
    EndTyping();
    FUndo->undo();
    EndTyping();
}

void TForm1::Redo()
{
    if (!FUndo->canRedo()) return;
    EndTyping();
    FUndo->redo();
    EndTyping();
}

void TForm1::StyleSettingsEdited(const StyleSettings& before)
{
    EndTyping();
    FUndo->push(new StyleCommand(*this, tr("Colors and Styles"), before, ColorsForm().styleSettings()));
}

void TForm1::restoreView(const ViewState& view)
{
    for (const auto& [path, open] : view.expanded)
        if (TreeNode* node = NodeAt(tree(), path)) setExpanded(node, open);
    if (!view.keepSelection) selectNode(NodeAt(tree(), view.selected));
    if (TreeNode* node = selectedNode()) {
        ShowNodeProperties(node);
    } else if (tree().empty()) {
        ClearPanel();
        EnableTargetBox(false);
        EnableStateBox(false);
        EnableImageBox(false);
    }
}

bool TForm1::isExpanded(const TreeNode* node) const
{
    return Tree2->isExpanded(FModel->indexOf(node));
}

void TForm1::setExpanded(TreeNode* node, bool expanded)
{
    if (expanded)
        expandNode(node);
    else
        Tree2->collapse(FModel->indexOf(node));
}

void TForm1::applyGlobalOptions(const GlobalOptions& options)
{
    setGlobalOptions(options);
}

void TForm1::applyStyleSettings(const StyleSettings& settings)
{
    TfrmColors& colors = ColorsForm();
    colors.setStyleSettings(settings);
    colors.RebuildCss();
}

void TForm1::ScanCustomImages()
{
    UpdatingGuard guard(FUpdating);
    QStringList names;
    for (int n = 1; n < kImageScanLimit; ++n) {
        const QString name = QStringLiteral("ftv2doc_%1.gif").arg(n);
        if (!QFileInfo::exists(FAppDir + QStringLiteral("out/") + name)) break;
        names << name;
    }
    boxImg->addItems(names);
    boxImg->setCurrentIndex(-1);
}

}  // namespace dendrix::ui
