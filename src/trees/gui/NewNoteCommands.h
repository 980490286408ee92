#pragma once
// The new-note commands: BJnew (under the first selected node), BJ_NewGeng (at the top level) and the
// new-note button's menu. GUI thread only.
#include <QPoint>
#include <Qt>

class QObject;

namespace trees {

class NewNoteCommands {
public:
    // Makes a note titled with BJnew's caption (placement by the Tag of BJ_NewGeng: 0 under the first
    // selected node, 1 at the top level, other values nothing), saves the library, selects and opens it.
    static void BJnewExecute(QObject* sender);
    static void BJ_NewGengExecute(QObject* sender);
    static void SpeedButtonNewBJMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                        const QPoint& pos);
};

} // namespace trees
