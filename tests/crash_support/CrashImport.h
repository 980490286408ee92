#pragma once
// The import as the crash saver runs it: every generation g imports kImportFiles text files "g-i.txt"
// into one library through the program's import command, on a stand-in main window.
#include <QByteArray>
#include <QDir>
#include <QString>

namespace crash {

constexpr int kImportFiles = 3;

inline QString importTitle(qint64 g, int i) { return QStringLiteral("%1-%2").arg(g).arg(i); }
inline QByteArray importText(qint64 g, int i) { return "generation " + QByteArray::number(g) + " note " + QByteArray::number(i); }

// Sets up the window over the program folder (the parent of QYSystem) and loads the library's tree.
void openImportLibrary(const QString& programFolder);
// One import of generation g; throws when the command fails.
void importOnce(const QDir& dataDir, qint64 g);

} // namespace crash
