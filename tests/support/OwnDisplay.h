#pragma once
// An X display of a test's own: Xvfb on a free number (it writes the number on its output), with openbox
// on it when asked, and a system tray beside it (trayer, a small panel holding only a tray). And a test
// that needs such a display run on one: the test program runs itself there, with the test's own name as
// its filter.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace qytest {

class OwnDisplay {
public:
    enum class Manager { None, Openbox, OpenboxAndTray };

    // The programs a display of the kind needs; empty when all are installed.
    static QStringList missingPrograms(Manager manager);

    // Starts the server and the window manager; started() tells whether both came up.
    explicit OwnDisplay(Manager manager = Manager::None);
    ~OwnDisplay(); // ends what it started
    OwnDisplay(const OwnDisplay&) = delete;
    OwnDisplay& operator=(const OwnDisplay&) = delete;

    bool started() const { return !m_name.isEmpty(); }
    QString name() const { return m_name; } // ":N"
    // env for a program on this display: the xcb platform and DISPLAY.
    QProcessEnvironment environment(QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const;

private:
    bool startWindowManager();
    bool startTray();

    QProcess m_server;
    QProcess m_manager;
    QProcess m_tray;
    QString m_name;
};

// Whether this program runs on the display that runOnOwnDisplay started (QY_ON_DISPLAY is set).
bool onOwnDisplay();

// Runs the current test in this test program on a display of its own, and adds the run's failure to the
// current test. Skips the test when a program the display needs is missing.
void runOnOwnDisplay(OwnDisplay::Manager manager = OwnDisplay::Manager::None);

// Runs a tool (xdotool, xprop, ...) while this program goes on handling its events, as it would under a
// user's hand; its standard output, empty when it could not start. Gives up on a tool after 10 s.
QByteArray runTool(const QString& program, const QStringList& args);

} // namespace qytest
