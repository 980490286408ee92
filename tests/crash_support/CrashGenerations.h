#pragma once
// What the crash saver writes at generation g, shared by the saver and the test that checks the files.
#include <QByteArray>
#include <QString>

namespace crash {

inline const QString kNoteId = QStringLiteral("200000000000000001");
inline const QString kLibraryId = QStringLiteral("100000000000000001");
inline const QString kNoteFile = kNoteId + QStringLiteral(".KUU");
inline const QString kPendingFile = kLibraryId + QLatin1Char('-') + kNoteId + QStringLiteral(".BUN");
inline const QString kTreeFile = QStringLiteral("tree.JKX");
inline const QString kCatalogueFile = QStringLiteral("206914691112923006.KUU");
inline const QString kSettingsFile = QStringLiteral("SetWindows.SEK");
constexpr int kMergeNotes = 5;

inline QString mergeNoteId(int n) { return QStringLiteral("2000000000000001%1").arg(n, 2, 10, QLatin1Char('0')); }

// A page of some 100 KB, so that a kill often lands inside a write.
inline QByteArray page(qint64 g)
{
    QByteArray filler;
    for (int i = 0; i < 4000; ++i)
        filler += "\xE7\xAC\x94\xE8\xAE\xB0 note " + QByteArray::number((g * 7919 + i) % 100003) + ' ';
    return "<html><body><p id=g>" + QByteArray::number(g) + "</p><p>" + filler + "</p></body></html>";
}

inline qint64 pageGeneration(const QByteArray& html)
{
    const qsizetype at = html.indexOf("<p id=g>");
    if (at < 0)
        return -1;
    const qsizetype end = html.indexOf("</p>", at);
    bool ok = false;
    const qint64 g = html.mid(at + 8, end - at - 8).toLongLong(&ok);
    return ok ? g : -1;
}

// The bin kind: at generation g the library holds notes g .. g+39, of which g .. g+19 are in the bin; the
// bin holds the entries of notes g-20 .. g+19 (older entries stay a while, as a bin's do).
inline const QString kBinFile = QStringLiteral("406813691812123081.KUU");
inline const QString kBinLibraryFile = kLibraryId + QStringLiteral(".KUU");
constexpr int kBinLibraryNotes = 40;
constexpr int kBinShownNotes = 20;
constexpr int kBinEntries = 40;
inline QString binNoteId(qint64 j) { return QStringLiteral("3000000000%1").arg(j, 8, 10, QLatin1Char('0')); }

inline QByteArray mergeText(qint64 g) { return "text of generation " + QByteArray::number(g) + "\r\n"; }

} // namespace crash
