#pragma once
// The start after construction (the form's OnCreate): the libraries, the tool-panel settings, the first
// merge pass, what waits in the "Upgrade" folder, and the two one-shot idle handlers.
class TZI2020Main;

namespace shell {

class FirstPaintWatch;

class StartUp {
public:
    explicit StartUp(TZI2020Main& window) : w(window) {}

    // An error ends FormCreate where it happened (shown in the exception box); the start goes on.
    void FormCreate();
    // First idle moment after the window is shown: tool panel side and visibility, then the last note,
    // which waits until the window has been painted once.
    void StartupIdleHandler();
    // First idle moment after a note window was destroyed: the tab bar and a merge pass.
    void NoteClosedIdleHandler();

private:
    void formCreateSteps();
    void reopenLastNote();
    TZI2020Main& w;
    FirstPaintWatch* m_firstPaint = nullptr;
};

} // namespace shell
