#pragma once
// Starting the note-book from the updater. The new process is detached (a session of its own, not a child
// of the updater) and inherits nothing of the updater but its standard output and error, its environment
// and its current folder: no descriptor of the browser engine's helper processes stays open in it, so those
// end with the updater. Standard input is the null device. No shell and no PATH search take part: a
// program name without a folder means the file in the current folder.
#include <QString>
#include <QStringList>

namespace updater {

// False when the program could not be started (with the reason in error).
bool launchProgram(const QString& program, const QStringList& args, QString* error = nullptr);

} // namespace updater
