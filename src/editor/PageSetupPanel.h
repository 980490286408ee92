#pragma once
// The page set-up panel PanelSetPageTool of the main window: shown and hidden by WB_SetPage, every change
// stored at once in the scheme of the selected tab, new and deleted user schemes, and the apply button
// that restyles the active note. Handlers of the main window; one instance, owned by the main window.
#include <QObject>
#include <QPoint>

class QMainWindow;

namespace editor {

class PageSetupPanel : public QObject {
    Q_OBJECT
public:
    // Connects the panel's controls, fills the scheme tabs when the main window has not, and loads the
    // selected scheme when none was loaded yet.
    explicit PageSetupPanel(QMainWindow* main);

    static void SpeedButtonSetPageClick();
    static void WB_SetPageExecute();
    // Places the panel: beside the tool panel when it stands on the right (ToolSetRe), else 30 pixels
    // right of the start of the window tab bar; its top level with SpeedButtonSetPage.
    static void placePanel();
    static void ComboBox1Change();
    static void SpeedButtonBJse1Click();
    static void RadioButtonBJSeClick();
    static void SpeedButtonBJTu1Click();
    static void RadioButtonBJTuClick();
    static void SpeedButtonPageFontClick();
    static void SpeedButtonSYeSAVEClick();
    static void SpeedButtonDelTGFNClick();
    static void TabSetSetTXTFAClick();
    static void SpeedButtonSETokClick();

    // Fills TabSetSetTXTFA: [CAP] MoRenTxt, then the user schemes' names in name order; selects tab 0.
    static void fillSchemeTabs();
    // Stores the scheme of the selected tab while the loading guard is 1.
    static void storeScheme();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMainWindow* m_main;
    QPoint m_dragOffset;
    bool m_dragging = false;
};

} // namespace editor
