/*
 * Wires the page set-up panel's controls to static handlers, each run through runGuarded.
 * Selecting a scheme tab reads its file into the controls. Each later edit (box text, colour,
 * picture, radio, font) goes through storeScheme, which writes the controls back to the selected
 * scheme only while the loading guard is 1. The instance adds an event filter: clicking the swatch
 * or preview opens its dialog, resizing the title or tool panel moves a visible panel, and
 * dragging the panel moves it. The apply button restyles the active note's page with the current
 * settings and marks the note modified.
 */
#include "editor/PageSetupPanel.h"

#include "editor/ActiveNoteCommand.h"
#include "editor/EditorDialogs.h"
#include "editor/EditorTexts.h"
#include "editor/HandlerGuard.h"
#include "editor/NoteHtml.h"
#include "editor/PageSetupControls.h"
#include "editor/TTXT1.h"
#include "editor/TabSetAccess.h"
#include "editor/TextScheme.h"
#include "editor/document/BrowserDocument.h"
#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "storage/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"
#include "storage/SettingValue.h"
#include "storage/gui/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>

namespace editor {

namespace {

template <class T>
T* control(const char* name)
{
    return storage::mainComponent<T>(name);
}

QTabBar* schemeTabs() { return control<QTabBar>("TabSetSetTXTFA"); }

// The action is made checkable on every fetch, because the handlers below rely on its checked
// state, and setChecked has no effect on an action that is not checkable.
QAction* setPageAction()
{
    QAction* action = control<QAction>("WB_SetPage");
    if (action)
        action->setCheckable(true);
    return action;
}

// Buttons that are missing are skipped. Each click runs its handler through runGuarded.
void connectClick(const char* name, void (*handler)())
{
    auto* button = control<QAbstractButton>(name);
    if (!button)
        return;
    // A button that triggers WB_SetPage itself needs no second connection.
    if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()
        && tool->defaultAction() == control<QAction>("WB_SetPage"))
        return;
    QObject::connect(button, &QAbstractButton::clicked, button, [handler] { runGuarded(handler); });
}

} // namespace

PageSetupPanel::PageSetupPanel(QMainWindow* main) : QObject(main), m_main(main)
{
    setObjectName(QStringLiteral("PageSetupPanelHandlers"));
    connectClick("SpeedButtonSetPage", &SpeedButtonSetPageClick);
    connectClick("SpeedButtonSETclose", &SpeedButtonSetPageClick);
    if (QAction* action = setPageAction()) {
        connect(action, &QAction::triggered, this, [action] {
            // Triggering a checkable action has already flipped it. Flipping it back here leaves
            // one net toggle, done by WB_SetPageExecute. For example, unchecked becomes checked on
            // trigger, is reset to unchecked here, and is checked again in the handler, which
            // shows the panel.
            action->setChecked(!action->isChecked()); // the handler toggles itself
            runGuarded(&WB_SetPageExecute);
        });
    }
    // All five boxes share one handler. While readInto fills them, the guard is 0, so their
    // changes store nothing.
    for (const char* name : {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5"})
        if (auto* box = control<QComboBox>(name))
            connect(box, &QComboBox::currentTextChanged, this, [] { runGuarded(&ComboBox1Change); });
    connectClick("SpeedButtonBJse1", &SpeedButtonBJse1Click);
    connectClick("SpeedButtonBJTu1", &SpeedButtonBJTu1Click);
    connectClick("SpeedButtonPageFont", &SpeedButtonPageFontClick);
    connectClick("SpeedButtonSYeSAVE", &SpeedButtonSYeSAVEClick);
    connectClick("SpeedButtonDelTGFN", &SpeedButtonDelTGFNClick);
    connectClick("SpeedButtonSETok", &SpeedButtonSETokClick);
    // toggled fires for the button turned off and for the one turned on. Only the one turned on
    // runs its handler, so one switch runs exactly one handler.
    if (auto* radio = control<QRadioButton>("RadioButtonBJSe"))
        connect(radio, &QRadioButton::toggled, this, [](bool on) {
            if (on)
                runGuarded(&RadioButtonBJSeClick);
        });
    if (auto* radio = control<QRadioButton>("RadioButtonBJTu"))
        connect(radio, &QRadioButton::toggled, this, [](bool on) {
            if (on)
                runGuarded(&RadioButtonBJTuClick);
        });
    for (const char* name : {"LabelBJse1", "ImageBJtu1", "PanelSetPageTool", "PanelTopT", "PanelTxtTool"})
        if (QWidget* w = control<QWidget>(name))
            w->installEventFilter(this);
    // Tab 0 is the default scheme and cannot be deleted, so the delete button is enabled only for
    // a user tab.
    if (auto* delButton = control<QWidget>("SpeedButtonDelTGFN"))
        delButton->setEnabled(tabIndex(schemeTabs()) > 0);

    if (QTabBar* tabs = schemeTabs()) {
        connect(tabs, &QTabBar::currentChanged, this, [] { runGuarded(&TabSetSetTXTFAClick); });
        // An empty tab bar is filled, which also loads tab 0. A filled bar whose scheme never
        // finished loading is read again.
        if (tabs->count() == 0)
            runGuarded(&fillSchemeTabs);
        else if (!schemeLoaded())
            runGuarded(&TabSetSetTXTFAClick);
    }
}

bool PageSetupPanel::eventFilter(QObject* watched, QEvent* event)
{
    const QString name = watched->objectName();
    // Repositioning only matters while the panel is visible; a hidden panel is placed when it is
    // next shown.
    if (event->type() == QEvent::Resize && (name == QLatin1String("PanelTopT") || name == QLatin1String("PanelTxtTool"))) {
        if (const QWidget* panel = control<QWidget>("PanelSetPageTool"); panel && panel->isVisible())
            placePanel();
    } else if (event->type() == QEvent::MouseButtonRelease
               && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (name == QLatin1String("LabelBJse1"))
            runGuarded(&SpeedButtonBJse1Click);
        else if (name == QLatin1String("ImageBJtu1"))
            runGuarded(&SpeedButtonBJTu1Click);
    }
    // Dragging: a press records the grab point inside the panel, and each move places the panel so
    // that point stays under the cursor. The mouse cast is only used for the mouse event types
    // below.
    if (name == QLatin1String("PanelSetPageTool")) {
        auto* panel = static_cast<QWidget*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragging = true;
                m_dragOffset = mouse->position().toPoint();
            }
            break;
        case QEvent::MouseMove:
            if (m_dragging && panel->parentWidget())
                panel->move(panel->parentWidget()->mapFromGlobal(mouse->globalPosition().toPoint()) - m_dragOffset);
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    // Events are never consumed here, so the watched widgets still get every event.
    return QObject::eventFilter(watched, event);
}

void PageSetupPanel::SpeedButtonSetPageClick()
{
    // Triggering the action takes the same path as the menu or shortcut, so the action, the panel
    // and the button stay in step.
    if (QAction* action = setPageAction())
        action->trigger();
}

void PageSetupPanel::WB_SetPageExecute()
{
    QAction* action = setPageAction();
    QWidget* panel = control<QWidget>("PanelSetPageTool");
    if (!action || !panel)
        return;
    action->setChecked(!action->isChecked());
    // The panel is placed before it is shown, so it appears in its final position.
    placePanel();
    for (const char* name : {"SpeedButtonSETok", "SpeedButtonSETclose", "SpeedButtonSYeSAVE", "SpeedButtonDelTGFN"})
        if (auto* button = control<QToolButton>(name))
            button->setAutoRaise(false);
    panel->setVisible(action->isChecked());
    if (action->isChecked())
        panel->raise();
    SetToggleButton(control<QObject>("SpeedButtonSetPage"), action->isChecked());
}

void PageSetupPanel::placePanel()
{
    auto* main = qobject_cast<QWidget*>(storage::ZI2020Main());
    QWidget* panel = control<QWidget>("PanelSetPageTool");
    if (!main || !panel || !panel->parentWidget())
        return;
    const QWidget* title = control<QWidget>("PanelTopT");
    const QWidget* tools = control<QWidget>("PanelTxtTool");
    const QWidget* tabs = control<QWidget>("TabSet1");
    const QWidget* button = control<QWidget>("SpeedButtonSetPage");
    const QAction* toolsRight = control<QAction>("ToolSetRe");
    int x = 0;
    // For example, with a title width of 1000, a tool panel width of 200 and a panel width of 300,
    // x = 500; without ToolSetRe checked, x is the tab bar's left edge plus 30.
    if (toolsRight && toolsRight->isChecked())
        x = (title ? title->width() : 0) - (tools ? tools->width() : 0) - panel->width();
    else if (tabs)
        x = tabs->mapTo(main, QPoint(0, 0)).x() + 30;
    const int y = (title ? title->height() : 0) + (button ? button->y() : 0);
    // x and y are main-window coordinates; they are mapped into the panel's parent before the
    // move.
    panel->move(panel->parentWidget()->mapFrom(main, QPoint(x, y)));
}

void PageSetupPanel::storeScheme()
{
    // Without this check, changes made during a load or after a failed load would overwrite the
    // file with partly loaded values.
    if (schemeLoaded())
        TextSchemeFile(1, QStringLiteral("1"));
}

void PageSetupPanel::ComboBox1Change() { storeScheme(); }

void PageSetupPanel::SpeedButtonBJse1Click()
{
    QWidget* swatch = control<QWidget>("LabelBJse1");
    // A cancelled colour dialog leaves the swatch, the tag and the file unchanged.
    const std::optional<int> colour = editorDialogs().pickColour(swatchColour(swatch));
    if (!colour)
        return;
    setSwatchColour(swatch, *colour);
    // A Tag of 1 marks that a colour was chosen; RadioButtonBJSeClick reads it.
    platform::setTag(control<QObject>("SpeedButtonBJse1"), 1);
    storeScheme();
}

void PageSetupPanel::RadioButtonBJSeClick()
{
    // When no colour has been chosen and the swatch is still the white default, switching to
    // colour opens the picker, which stores the scheme if a colour is picked. Otherwise the switch
    // is stored at once.
    if (platform::tag(control<QObject>("SpeedButtonBJse1")) == 0 && swatchColour(control<QWidget>("LabelBJse1")) == 16777215)
        SpeedButtonBJse1Click();
    else
        storeScheme();
}

void PageSetupPanel::SpeedButtonBJTu1Click()
{
    OpenFileRequest request;
    const QRadioButton* radio = control<QRadioButton>("RadioButtonBJTu");
    request.title = (radio ? radio->text() : QString()) + QStringLiteral(":");
    request.folder = storage::mainPaths().programDir + QStringLiteral("QYSystem/WallList/");
    request.filter = pictureFileFilter();
    // Only the first chosen file is used. Cancelling does nothing.
    const QStringList files = editorDialogs().openFiles(request);
    if (files.isEmpty())
        return;
    QLabel* preview = control<QLabel>("ImageBJtu1");
    if (!preview)
        return;
    if (!showPreviewPicture(preview, files.first())) {
        // An unreadable picture is reported; the Hint, the Tag and the file keep their previous
        // values.
        storage::ShowInfo(QImageReader(files.first()).errorString() + QStringLiteral("\r\r") + files.first());
        return;
    }
    platform::setHint(preview, files.first());
    platform::setTag(control<QObject>("SpeedButtonBJTu1"), 1);
    storeScheme();
}

void PageSetupPanel::RadioButtonBJTuClick()
{
    const QString picture = platform::hint(control<QObject>("ImageBJtu1"));
    // The switch is stored when a picture was chosen here or the Hint names an existing file;
    // otherwise a picture is asked for first.
    if (platform::tag(control<QObject>("SpeedButtonBJTu1")) == 1 || (!picture.isEmpty() && platform::fileExists(picture)))
        storeScheme();
    else
        SpeedButtonBJTu1Click();
}

void PageSetupPanel::SpeedButtonPageFontClick()
{
    QWidget* button = control<QWidget>("SpeedButtonPageFont");
    if (!button)
        return;
    FontChoice initial;
    initial.family = button->font().family();
    initial.size = pageFontSize(button);
    initial.colour = fontColour(button);
    const std::optional<FontChoice> chosen = editorDialogs().pickFont(initial);
    if (!chosen)
        return;
    QFont font = button->font();
    font.setFamily(chosen->family);
    font.setPixelSize(chosen->size);
    // Bold, italic, underline and strike-out are cleared, so the button shows only what a scheme
    // keeps: family, pixel size and colour.
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    button->setFont(font);
    setFontColour(button, chosen->colour);
    storeScheme();
}

void PageSetupPanel::SpeedButtonSYeSAVEClick()
{
    const QString name = storage::AskText(QLatin1Char('s'), storage::languageText(storage::lang::InsJMFN), QString());
    // A cancelled or empty name saves nothing. An invalid name is reported, and overwriting an
    // existing file needs a yes.
    if (name == storage::kAskTextCancelled || name.isEmpty())
        return;
    if (!isValidSchemeName(name)) {
        storage::ShowInfo(storage::languageText(texts::SchemeNameInvalid) + QStringLiteral("\r\r") + name);
        return;
    }
    const QString path = userSchemeFile(name);
    if (QFileInfo::exists(path) && !storage::AskYesNo(storage::languageText(storage::lang::FNFileExists)))
        return;
    QString error;
    if (!saveTextSchemeFile(path, currentPageSettings(), &error)) {
        storage::ShowInfo(error);
        return;
    }
    QTabBar* tabs = schemeTabs();
    if (!tabs)
        return;
    // When a tab of that name already exists (ignoring case), the file is saved but no second tab
    // is added.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i).compare(name, Qt::CaseInsensitive) == 0)
            return;
    const int selected = tabIndex(tabs);
    {
        const QSignalBlocker block(tabs);
        // addTab can change the current tab, for example on a bar with none selected. The previous
        // selection is restored with signals blocked, so no scheme is read.
        tabs->addTab(name);
        if (tabIndex(tabs) != selected)
            setTabIndex(tabs, selected);
    }
}

void PageSetupPanel::SpeedButtonDelTGFNClick()
{
    QTabBar* tabs = schemeTabs();
    const int index = tabIndex(tabs);
    // Only user tabs can be deleted; tab 0 and an unselected bar are ignored.
    if (!tabs || index <= 0)
        return;
    const QString name = tabs->tabText(index);
    if (!storage::AskYesNo(storage::languageText(storage::lang::FANDel) + QStringLiteral("\r") + name))
        return;
    // A plain delete: a read-only scheme file stays, with its tab.
    if (!isValidSchemeName(name) || !platform::deleteFile(userSchemeFile(name)))
        return;
    {
        const QSignalBlocker block(tabs);
        tabs->removeTab(index);
        // The same index stays selected, or the last tab when the removed one was last. For
        // example, deleting tab 3 of tabs 0 to 3 selects 2. Signals are blocked here, so the load
        // is called explicitly below.
        setTabIndex(tabs, qMin(index, tabs->count() - 1));
    }
    TabSetSetTXTFAClick();
}

void PageSetupPanel::TabSetSetTXTFAClick()
{
    TextSchemeFile(0, QStringLiteral("1"));
    if (auto* delButton = control<QWidget>("SpeedButtonDelTGFN"))
        delButton->setEnabled(tabIndex(schemeTabs()) > 0);
}

void PageSetupPanel::SpeedButtonSETokClick()
{
    // Without a note to act on, nothing happens. A page that cannot be read, or an empty one, is
    // reported and left untouched.
    TTXT1* window = commandTarget(true);
    if (!window)
        return;
    const std::optional<QByteArray> page = GetDocumentHtmlUtf8(window->Browser);
    if (!page || page->isEmpty()) {
        storage::ShowInfo(storage::languageText(texts::PageNotRead));
        return;
    }
    const PageSettings s = currentPageSettings();
    // Only byColour is passed, alongside the colour and picture path; the picture choice is not
    // passed separately.
    const QByteArray restyled =
        RestyleNoteBody(*page, s.left.toUtf8(), s.right.toUtf8(), s.top.toUtf8(), s.bottom.toUtf8(),
                        s.lineHeight.toUtf8(), s.byColour, s.backgroundColour, s.backgroundPicture.toUtf8(),
                        s.fontName.toUtf8(), QByteArray::number(s.fontSize), s.fontColour);
    LoadHtmlIntoBrowser(window->Browser, restyled);
    window->IsModified = true;
}

void PageSetupPanel::fillSchemeTabs()
{
    QTabBar* tabs = schemeTabs();
    if (!tabs)
        return;
    {
        const QSignalBlocker block(tabs);
        // The bar is rebuilt from scratch: the default tab first, then one tab per .txs file in
        // the user scheme folder, named by its base name.
        while (tabs->count() > 0)
            tabs->removeTab(0);
        tabs->addTab(storage::languageText(storage::lang::MoRenTxt));
        QStringList files;
        storage::ListFiles(userSchemeFolder(), files, QStringLiteral("*.txs"), 1);
        for (const QString& file : files)
            tabs->addTab(QFileInfo(file).completeBaseName());
        // Setting -1 while blocked and then 0 unblocked makes currentChanged fire, so tab 0's
        // scheme is read.
        setTabIndex(tabs, -1);
    }
    setTabIndex(tabs, 0);
    if (!schemeLoaded())
        TabSetSetTXTFAClick(); // a tab bar that was at 0 already reports no change
}

} // namespace editor
