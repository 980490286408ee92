#pragma once
// The replace dialog: a borderless window with its own title bar, a find box and a replace box with their
// histories, and the buttons Replace and Replace all, which act on whichever note window is active when
// pressed. Several may stand open at once; a closed dialog is freed. Declared outside any namespace so
// that its class name is exactly "TQY_WebFindForm".
#include <QWidget>

class QComboBox;
class QLabel;
class QToolButton;

class TQY_WebFindForm : public QWidget {
    Q_OBJECT
public:
    explicit TQY_WebFindForm(QWidget* owner = nullptr);

    QString InitialFindText;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QWidget* Panel1;
    QLabel* Panel1Caption;
    QToolButton* SpeedButtonIco;
    QToolButton* SpeedButtonClose;
    QLabel* LabelFindYStxt;
    QComboBox* ComboBoxFind;
    QLabel* LabelTiHuanTxt;
    QComboBox* ComboBoxTiHuan;
    QToolButton* SpeedButtonTiHuan;
    QToolButton* SpeedButtonTiHuanALL;
    QToolButton* SpeedButtonClose1;
    QToolButton* SpeedButtonFindX;

    // The main window's command: opens a new dialog on the active, editable note.
    static TQY_WebFindForm* WB_ReplaceExecute();

    void SpeedButtonTiHuanClick();
    void SpeedButtonTiHuanALLClick();
    // The shared step; the mode (1 replace, 2 replace all) comes in the Tag of SpeedButtonTiHuanALL.
    void SpeedButtonFindXClick();
    void SpeedButtonCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};
