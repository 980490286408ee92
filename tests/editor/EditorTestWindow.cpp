/*
 * Stands in for the program's main window for editor tests: it builds the actions, buttons, menus
 * and page panel the editor looks up by object name, and registers itself as ZI2020Main. Its
 * constructor routes every dialog through scripts that answer from queued values and count the
 * calls, then installs the editor's handlers. Tests open notes with openNote, act through named
 * actions, and read or change the page with the free helpers, which run script in the note's
 * browser. The destructor closes the note windows first and only then removes the scripted hooks.
 */
#include "EditorTestWindow.h"

#include "editor/EditorDialogs.h"
#include "editor/EditorHandlers.h"
#include "editor/NoteSaving.h"
#include "editor/NoteWindows.h"
#include "editor/ReadOnlySwitches.h"
#include "editor/TTXT1.h"
#include "editor/document/BrowserDocument.h"
#include "platform/browser/NoteBrowser.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/gui/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace edtest {

namespace {

// The action's text and object name are both the given name; it is parented to the owner, so it is
// deleted with it.
QAction* newAction(QWidget* owner, const char* name, bool checkable = false)
{
    auto* action = new QAction(QString::fromLatin1(name), owner);
    action->setObjectName(QLatin1String(name));
    action->setCheckable(checkable);
    owner->addAction(action);
    return action;
}

// The tag is stored through platform::setTag and defaults to 0 for buttons that need none.
QToolButton* addButton(QWidget* parent, const char* name, int tag = 0)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    platform::setTag(button, tag);
    return button;
}

// Created as plain, non-checkable actions; the three checkable ones are added separately in the
// constructor.
const char* const kActions[] = {
    "WBTxtL", "WBTxtC", "WBTxtR", "WB_SUPERSCRIPT", "WB_SUBSCRIPT", "WB_BOLD", "WB_ITALIC", "WB_UNDERLINE",
    "WB_STRIKE", "WB_INDENT", "WB_OUTENT", "WB_Copy", "WB_Cut", "WB_Past", "WB_Del", "WB_SetAll", "WB_Undo",
    "WB_Redo", "WB_FONTColor", "WB_FONTBgColor", "WB_DelGeSh", "WB_FONTBig", "WB_FONTSamll", "WB_FONT",
    "WB_FIND", "WB_DYYuLan", "WB_LinDuan", "WBInsImg", "WBInsImgX", "WB_CopyTxt", "WB_PastTxt",
    "WB_NotGeShi", "WB_SAVE", "WB_SaveAll", "WB_Replace", "EXEClose", "ToolSetRe",
};

// Builds a hidden panel at fixed positions. The five combo boxes sit two to a row: odd ones at x
// 72 and even ones at x 191, with rows at y 45, 74 and 103. So ComboBox4 is at (191, 74), and
// ComboBox5, at (72, 103), takes the 120–400 list instead of the margin list.
void buildPagePanel(QWidget* main)
{
    auto* panel = new QWidget(main);
    panel->setObjectName(QStringLiteral("PanelSetPageTool"));
    panel->setGeometry(0, 0, 253, 282);
    panel->hide();
    auto* tabs = new QTabBar(panel);
    tabs->setObjectName(QStringLiteral("TabSetSetTXTFA"));
    tabs->setGeometry(0, 0, 249, 31);
    const QStringList margins = {"1", "2", "5", "10", "20", "30"};
    for (int i = 1; i <= 5; ++i) {
        auto* box = new QComboBox(panel);
        box->setObjectName(QStringLiteral("ComboBox%1").arg(i));
        box->setEditable(true);
        box->addItems(i == 5 ? QStringList{"120", "150", "200", "250", "300", "350", "400"} : margins);
        box->setGeometry(72 + (i % 2 == 0 ? 119 : 0), 45 + 29 * ((i - 1) / 2), 46, 21);
    }
    addButton(panel, "SpeedButtonPageFont")->setGeometry(10, 101, 109, 36);
    auto* byColour = new QRadioButton(QStringLiteral("背色"), panel);
    byColour->setObjectName(QStringLiteral("RadioButtonBJSe"));
    byColour->setGeometry(10, 146, 74, 17);
    auto* byPicture = new QRadioButton(QStringLiteral("背图"), panel);
    byPicture->setObjectName(QStringLiteral("RadioButtonBJTu"));
    byPicture->setGeometry(128, 146, 75, 17);
    addButton(panel, "SpeedButtonBJse1")->setGeometry(96, 144, 22, 22);
    auto* swatch = new QLabel(panel);
    swatch->setObjectName(QStringLiteral("LabelBJse1"));
    swatch->setGeometry(38, 169, 60, 50);
    addButton(panel, "SpeedButtonBJTu1")->setGeometry(215, 144, 22, 22);
    auto* preview = new QLabel(panel);
    preview->setObjectName(QStringLiteral("ImageBJtu1"));
    preview->setGeometry(156, 169, 60, 50);
    addButton(panel, "SpeedButtonSETok")->setGeometry(6, 242, 66, 29);
    addButton(panel, "SpeedButtonSYeSAVE")->setGeometry(76, 242, 50, 29);
    addButton(panel, "SpeedButtonDelTGFN")->setGeometry(129, 242, 50, 29);
    addButton(panel, "SpeedButtonSETclose")->setGeometry(182, 242, 62, 29);
}

} // namespace

EditorTestWindow::EditorTestWindow()
{
    setObjectName(QStringLiteral("ZI2020Main"));
    resize(956, 600);
    // Both path roots point at this window's folder before any note opens, so a test's files stay
    // out of the real program folders.
    storage::initMainPaths(folder.path());
    platform::setProgramDir(folder.path());
    storage::setZI2020Main(this);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QWidget(central);
    title->setObjectName(QStringLiteral("PanelTopT"));
    title->setFixedHeight(30);
    auto* tabs = new QTabBar(title);
    tabs->setObjectName(QStringLiteral("TabSet1"));
    tabs->move(200, 4);
    auto* tools = new QWidget(central);
    tools->setObjectName(QStringLiteral("PanelTxtTool"));
    tools->setFixedHeight(30);
    area = new QMdiArea(central);
    layout->addWidget(title);
    layout->addWidget(tools);
    layout->addWidget(area);
    setCentralWidget(central);

    for (const char* name : kActions)
        newAction(this, name);
    newAction(this, "WBOlRed", true);
    newAction(this, "WB_OlRedO1", true);
    newAction(this, "WB_SetPage", true);
    // The hint holds the same text that openNote appends to each note's XID.
    platform::setHint(newAction(this, "FGF1"), QStringLiteral("[!|3~"));
    auto* noteMenu = new QMenu(this);
    noteMenu->setObjectName(QStringLiteral("PopupMenuTxt1"));
    for (const char* name : {"HtmBai10", "HtmBai20", "HtmBai30", "HtmBai40", "HtmBai00"})
        noteMenu->addAction(newAction(this, name));
    auto* templates = new QMenu(this);
    templates->setObjectName(QStringLiteral("PopupMenuXuanCai"));
    // These tags are the values the editor can read back from the buttons; buttons added without a
    // tag keep 0.
    addButton(tools, "SpeedButtonOlRed", 100);
    addButton(tools, "SpeedButtonOlRedO1", 101);
    addButton(tools, "SpeedButtonSetPage", 102)->move(60, 2);
    addButton(tools, "SpeedButtonTxtPulX")->move(90, 2);
    addButton(tools, "SpeedButtonReplace");
    addButton(title, "SpeedButtonClose");
    auto* labelTitle = new QLabel(QStringLiteral("笔记本"), this);
    labelTitle->setObjectName(QStringLiteral("LabelTI"));
    labelTitle->hide();
    auto* frame = new QLabel(this);
    frame->setObjectName(QStringLiteral("LabelML"));
    frame->hide();
    buildPagePanel(this);

    // Records every request in boxes, then answers it. Yes/No boxes take the next queued answer
    // and say No when none is left, and other message boxes are accepted. Input dialogs take the
    // next queued text or are rejected when none is queued, and any other dialog is rejected.
    storage::setDialogScript([this](QDialog* box, const storage::DialogRequest& request) {
        boxes.append({int(request.kind), request.text});
        if (auto* message = qobject_cast<QMessageBox*>(box)) {
            if (request.kind == storage::DialogKind::YesNo) {
                const bool yes = !yesNoAnswers.isEmpty() && yesNoAnswers.takeFirst();
                message->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
            } else {
                message->accept();
            }
        } else if (auto* input = qobject_cast<QInputDialog*>(box)) {
            if (textAnswers.isEmpty()) {
                input->reject();
            } else {
                input->setTextValue(textAnswers.takeFirst());
                input->accept();
            }
        } else {
            box->reject();
        }
    });
    editor::EditorDialogs& dialogs = editor::editorDialogs();
    // Each call is counted; an empty queue returns nullopt, which the editor treats as a cancelled
    // dialog.
    dialogs.pickColour = [this](std::optional<int>) {
        ++colourDialogs;
        return colours.isEmpty() ? std::nullopt : colours.takeFirst();
    };
    dialogs.openFiles = [this](const editor::OpenFileRequest& request) {
        ++fileDialogs;
        lastFileDialogFolder = request.folder;
        lastFileDialogTitle = request.title;
        // The whole queued list answers one dialog and is then cleared, so a second dialog sees a
        // cancel unless the test queues again.
        QStringList chosen = files;
        files.clear();
        return chosen;
    };
    dialogs.pickFont = [this](const editor::FontChoice& initial) -> std::optional<editor::FontChoice> {
        ++fontDialogs;
        // The initial choice is kept so tests can see what the editor offered.
        lastFontInitial = initial;
        if (fonts.isEmpty())
            return std::nullopt;
        return fonts.takeFirst();
    };
    // Print previews and merge passes are only counted, so tests stay off the printer and the
    // saving pass.
    dialogs.printPreview = [this](platform::NoteBrowser*) { ++printPreviews; };
    editor::NoteSaving::mergePassStarter() = [this] { ++mergePasses; };

    // Handlers are installed after every named part exists; the window is shown and exposed before
    // any browser loads a page.
    editor::installEditorHandlers(this);
    show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
}

EditorTestWindow::~EditorTestWindow()
{
    // The note windows go first, as the program's exit lets them.
    editor::setProgramClosing(true);
    for (QObject* child : area->findChildren<TTXT1*>())
        delete child;
    // The static hooks outlive this window, so they are put back to defaults here for the next
    // test's window.
    storage::setDialogScript({});
    editor::resetEditorDialogs();
    editor::NoteSaving::mergePassStarter() = [] {};
    storage::setZI2020Main(nullptr);
}

TTXT1* EditorTestWindow::openNote(const QString& title, const QString& noteId, const QByteArray& page,
                                  const QString& libraryId)
{
    auto* window = new TTXT1(this);
    trees::NoteNodeData node;
    node.Cap = title;
    node.ID = noteId;
    node.XID = libraryId + QStringLiteral("[!|3~");
    node.LX = 1;
    window->setNodeData(node);
    window->setWindowTitle(title);
    window->IsEditable = editor::ReadOnlySwitches::noteEditableSetting(noteId);
    editor::SetDesignMode(window->Browser, editor::ReadOnlySwitches::designModeFor(window->IsEditable));
    window->syncReadOnlyAction();
    window->bindFormActivate();
    window->showMaximized();
    EXPECT_TRUE(editor::LoadHtmlIntoBrowser(window->Browser, page));
    window->IsModified = false;
    QCoreApplication::processEvents();
    return window;
}

QString pageOf(TTXT1* window)
{
    // "<no answer>" stands in when the browser returns nothing, so checks fail with a visible
    // value rather than matching an empty page.
    return QString::fromUtf8(editor::GetDocumentHtmlUtf8(window->Browser).value_or(QByteArray("<no answer>")));
}

// An invalid QVariant when the script gives no result, which reads as false, 0 or an empty string.
QVariant script(TTXT1* window, const QString& body) { return window->Browser->runScript(body).value_or(QVariant()); }

void selectText(TTXT1* window, const QString& text)
{
    // The text is placed in double quotes inside the script. Only the first match within a single
    // text node is selected, so text split across elements is not found and returns false, failing
    // the test.
    const QString js = QStringLiteral(
        "const needle = %1;"
        "const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);"
        "for (let n = walker.nextNode(); n; n = walker.nextNode()) {"
        "  const i = n.data.indexOf(needle);"
        "  if (i >= 0) { const r = document.createRange(); r.setStart(n, i); r.setEnd(n, i + needle.length);"
        "    const s = window.getSelection(); s.removeAllRanges(); s.addRange(r); return true; }"
        "}"
        "return false;").arg(QStringLiteral("\"%1\"").arg(text));
    EXPECT_TRUE(script(window, js).toBool()) << text.toStdString();
}

QString writeFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created first, so paths under programFile work in a fresh folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // "<unreadable>" marks a file that could not be opened, so it never equals real contents.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace edtest
