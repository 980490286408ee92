#pragma once
// The colour scheme on the main window: reading and writing scheme files, putting the slots on the
// controls, the greyed look while the application is inactive, and the commands of PopupMenuJM.
#include <QObject>
#include <QString>

#include <functional>

class TZI2020Main;

namespace shell {

class ColorSchemeCommands : public QObject {
    Q_OBJECT
public:
    explicit ColorSchemeCommands(TZI2020Main& window);

    void bind(); // the menu items' clicks

    // Puts the slots on the controls. False when the list picture's file is there but cannot be read as
    // a picture: the trees show none, and the error box (before the window is shown, a start problem)
    // names the file; a command then ends without writing.
    bool ApplyColorScheme();
    // Active: the scheme's chrome colours; inactive: silver frame, cream chrome, silver title text.
    void SetActiveLook(bool active);
    // mode 0 reads a scheme file into the slots, mode 1 writes the slots; an empty path is the current
    // scheme "QYSystem/Skinlist/SetJMColor.See". False (error set) when the file could not be read or written.
    bool ColorSchemeFile(int mode, const QString& path, QString* error = nullptr);
    QString currentSchemePath() const;

    // --- menu commands ---
    void JMMainSClick();
    void JMBKSchgClick();
    void JMTITSeClick();
    void JMSelSClick();
    void JMUnSelSClick();
    void JMLisSClick();
    void JMLisBgImgClick();
    void JMLisFontSeClick();
    void JMToolSeClick();
    void SavJMFNClick();
    void JMFN1Click(QObject* item);
    void CesJieMClick();

    // Whether Shift is held at a click; replaceable for tests.
    static std::function<bool()>& shiftHeld();

private:
    void chrome(int frame, int title, int main, int selected, int unselected, int tool);
    void syncSlotComponents();
    bool listPictureExists() const;
    void writeCurrent();
    void chooseColour(int initial, const std::function<void(int)>& take, bool apply);

    TZI2020Main& w;
};

} // namespace shell
