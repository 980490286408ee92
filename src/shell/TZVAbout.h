#pragma once
// The about box: a small borderless dialog dressed in the main window's colours and glyphs. Its title
// strip and edge labels drag it; a double click on them, or either close button, closes it.
#include <QDialog>

#include <functional>

class QLabel;
class QToolButton;
class QFrame;

class TZVAbout : public QDialog {
    Q_OBJECT
public:
    explicit TZVAbout(QWidget* owner);

    QFrame* Panel1;
    QToolButton* SpeedButtonIco;
    QToolButton* SpeedButtonClose;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Panel1Caption; // the strip's caption
    QLabel* Image1;
    QLabel* Image2;
    QLabel* LabelCaptain;
    QLabel* LabelZZVJJ;
    QLabel* LabelZZVJJ1;
    QLabel* LabelZZVJJ2;
    QToolButton* SpeedButtonPH;
    QToolButton* SpeedButtonQQ;
    QToolButton* SpeedButtonHP;
    QToolButton* SpeedButtonClose1;

    // The maker's home page.
    static QString homePage();

    void SpeedButtonCloseClick();
    void SpeedButtonHPClick();
    // Left button only: a double click closes the box, a single press drags it.
    void Panel1MouseDown(QMouseEvent* event, bool doubleClick);

    // Tests: runs while the box is shown, inside its modal loop; a box left open afterwards is closed.
    static std::function<void(TZVAbout*)>& onShown();

    int exec() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
