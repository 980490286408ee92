/*
 * Carries out the about box and read-me commands. AboutZVExecute builds a TZVAbout dialog on the
 * stack, translates it, and copies texts, colours and icons from the main window's form and image
 * list. It then centres the dialog on the main window and runs it modally; the dialog is destroyed
 * when the function returns. RedMeExecute builds the read-me path from the program folder and
 * hands it to ShellOpenPath.
 */
#include "shell/AboutBox.h"

#include "shell/ControlColor.h"
#include "shell/ImageList.h"
#include "shell/TZI2020Main.h"
#include "shell/TZVAbout.h"
#include "ui_TZI2020Main.h"

#include "platform/core/Component.h"
#include "storage/MainPaths.h"
#include "storage/gui/ApplyLanguage.h"
#include "storage/gui/ShellOpenPath.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace shell {

void AboutZVExecute(TZI2020Main& w)
{
    Ui::TZI2020Main& ui = w.ui();
    TZVAbout box(&w);
    storage::ApplyLanguage(&box);
    box.Panel1Caption->setText(ui.AboutZV->text());
    setControlColor(box.Panel1, w.Colors.title);
    // The edge labels take the colour read back from the main window's LabelML, with the frame
    // slot as the second argument. The box therefore matches the frame as it is shown now,
    // including the silver of the inactive look.
    const int frame = controlColor(ui.LabelML, w.Colors.frame);
    for (QLabel* edge : {box.Label1, box.Label2, box.Label3, box.Label4, box.Label5, box.Label6})
        setControlColor(edge, frame);
    // The close button's hint is the text of SpeedButtonClose1, which carries the translated
    // caption.
    platform::setHint(box.SpeedButtonClose, box.SpeedButtonClose1->text());
    box.SpeedButtonClose->setIcon(ui.SpeedButtonClose->icon());
    box.SpeedButtonClose->setAutoRaise(true);
    box.SpeedButtonIco->setAutoRaise(true);
    box.SpeedButtonQQ->setAutoRaise(true);
    box.SpeedButtonPH->setAutoRaise(true);
    box.SpeedButtonIco->setIcon(w.ImageList1->icon(53));
    box.SpeedButtonQQ->setIcon(w.ImageList1->icon(75));
    box.SpeedButtonPH->setIcon(w.ImageList1->icon(76));
    box.SpeedButtonHP->setIcon(w.ImageList1->icon(65));
    box.SpeedButtonClose1->setIcon(w.ImageList1->icon(61));
    box.Image1->setPixmap(w.ImageList1->pixmap(4).scaled(64, 64));
    box.Image2->setPixmap(w.ImageList1->pixmap(14).scaled(64, 64));
    box.LabelCaptain->setText(ui.LabelTI->text() + QStringLiteral("\n\nQuillory"));
    // The Kai font's three lines stand taller here than the form's 59 pixels: the label reaches down into
    // the free room above the description, so that "Quillory" keeps its descenders.
    QLabel* title = box.LabelCaptain;
    title->resize(title->width(), std::max(title->height(), title->sizeHint().height()));
    QRect frameRect(QPoint(0, 0), box.size());
    // A rectangle the size of the box is centred on the main window's centre, and its top-left
    // becomes the box's position, whatever size the translated box has.
    frameRect.moveCenter(w.geometry().center());
    box.move(frameRect.topLeft());
    box.exec();
}

void RedMeExecute(TZI2020Main&)
{
    // cleanPath collapses the "..". For example, a programDir of "C:/App/bin/" gives
    // "C:/App/Readme GB.txt".
    const QString readMe = QDir::cleanPath(storage::mainPaths().programDir + QStringLiteral("../Readme GB.txt"));
    storage::ShellOpenPath(readMe, QString());
}

} // namespace shell
