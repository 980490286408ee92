#pragma once
// The import and the deletions as the crash saver runs them: every generation g imports text files
// "g-i.txt" into one library through the program's import command, on a stand-in main window.
#include <QByteArray>
#include <QDir>
#include <QString>

namespace crash {

constexpr int kImportFiles = 3;

inline QString importTitle(qint64 g, int i) { return QStringLiteral("%1-%2").arg(g).arg(i); }
inline QByteArray importText(qint64 g, int i) { return "generation " + QByteArray::number(g) + " note " + QByteArray::number(i); }

// Notes each generation of the deletion kinds imports and deletes again.
constexpr int kDeletionNotes = 60;
// Notes each generation of the binmove kind imports.
constexpr int kBinMoveNotes = 30;

// Sets up the window over the program folder (the parent of QYSystem), with startAgainFirst runs
// startAgain (before the library is added to the catalogue again when the catalogue lacks it), and loads
// the library's tree and the bin's.
void openImportLibrary(const QString& programFolder, bool startAgainFirst);
// One import of generation g; throws when the command fails.
void importOnce(const QDir& dataDir, qint64 g, int files = kImportFiles);

// What the program's start does before anything else: drops the bin entries of notes a killed run
// deleted, settles the checks it left and merges every pending text. Throws when the pass meets a problem.
void startAgain();
// Deletion kinds, through the trees' commands with every question answered yes; each imports generation
// g, merges it, and deletes the notes of older generations for good: "delete" from the notes tree after
// the import (every fourth note of generation g then moved below the one before it and into the bin,
// so that the next deletion takes it with its parent), "bindelete" from the bin before it, then moving
// generation g there.
void deleteOnce(const QDir& dataDir, qint64 g);
void binDeleteOnce(const QDir& dataDir, qint64 g);
// "binmove": deletes for good one entry of each note of generations before g - 1 (the first of a note's
// entries), restores every third note of generation g - 1 from the bin, imports and merges generation g,
// then moves every shown note of older generations and every other one of generation g to the bin.
void binMoveOnce(const QDir& dataDir, qint64 g);
// "libdelete": deletes the library the generation before left (when the catalogue holds it) whole
// through the catalogue's deletion, then makes it again, imports and merges generation g and moves a
// third of its notes to the bin; every fourth generation leaves it empty, with its tree file.
void libraryDeleteOnce(const QDir& dataDir, qint64 g);

} // namespace crash
