// The about box and the read-me.
#include "ShellFixture.h"

#include "shell/AboutBox.h"
#include "shell/ControlColor.h"
#include "shell/TZVAbout.h"
#include "shell/MainWindowUi.h"

#include "platform/core/Component.h"
#include "storage/gui/ShellOpenPath.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

namespace {

using shtest::ShellFixture;

class About : public ShellFixture {};

// The checks run from onShown while the box is on screen, and the double click sent there must
// hide the box.
TEST_F(About, TheBoxWearsTheMainWindowsColoursAndClosesOnADoubleClick)
{
    open();
    window->showCentred();
    bool shown = false;
    TZVAbout::onShown() = [&](TZVAbout* box) {
        shown = true;
        EXPECT_EQ(shell::controlColor(box->Panel1), window->Colors.title);
        for (QLabel* edge : {box->Label1, box->Label2, box->Label3, box->Label4, box->Label5, box->Label6})
            EXPECT_EQ(shell::controlColor(edge), shell::controlColor(window->ui().LabelML));
        EXPECT_EQ(box->Panel1Caption->text(), window->ui().AboutZV->text());
        EXPECT_EQ(box->LabelCaptain->text(), window->ui().LabelTI->text() + "\n\nQuillory");
        EXPECT_EQ(platform::hint(box->SpeedButtonClose), box->SpeedButtonClose1->text());
        EXPECT_FALSE(box->LabelZZVJJ->text().isEmpty()); // from the language file
        // A double click at (50,10) of the title panel, with the matching global position.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(50, 10), QPointF(box->Panel1->mapToGlobal(QPoint(50, 10))),
                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box->Panel1, &dbl);
        EXPECT_FALSE(box->isVisible());
    };
    window->ui().AboutZV->trigger();
    // The hook is static, so it is cleared before the test ends.
    TZVAbout::onShown() = {};
    EXPECT_TRUE(shown);
}

TEST_F(About, TheReadMeOpensBesideTheProgramFolderOrIsReportedMissing)
{
    open();
    QList<storage::ShellOpenRequest> requests;
    // Each launch request is recorded and reported as a success.
    storage::setShellLauncher([&](const storage::ShellOpenRequest& r) {
        requests << r;
        return true;
    });
    // The read-me belongs in the program folder's parent; it is removed so the first trigger finds
    // it missing.
    const QString readMe = QDir::cleanPath(folder.path() + "/../Readme GB.txt");
    QFile::remove(readMe);
    window->ui().RedMe->trigger();
    // When it is missing, a message box names the full path and no launch is requested.
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_TRUE(boxes.last().text.contains(readMe)) << boxes.last().text.toStdString();
    EXPECT_TRUE(requests.isEmpty());

    QFile f(readMe);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("read me");
    f.close();
    window->ui().RedMe->trigger();
    // Once the file exists, exactly one request goes out.
    ASSERT_EQ(requests.size(), 1);
    // The path goes to the desktop's opener whole, blank included, never through a shell command line.
    EXPECT_EQ(requests.first().url.toLocalFile(), readMe);
    QFile::remove(readMe);
}

} // namespace
