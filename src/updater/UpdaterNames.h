#pragma once
// Every name the updater shares with the outside: files, folders, keys, command-line words, notices.
#include <QByteArray>
#include <QString>

namespace updater {

// Single instance and the updater's own window.
inline const QString kLockName = QStringLiteral("[OrvaneSoftUp32]");
inline const QString kWindowClass = QStringLiteral("TOrvaneSoftUp");
inline const QString kDefaultTitle = QStringLiteral("OrvaneSoftUp");

// Command-line words.
inline const QString kNoticeFetchArg = QStringLiteral("#D1");
inline const QString kPlainDownloadArg = QStringLiteral("#D2");
inline const QString kInstallArg = QStringLiteral("1");

// Files and folders, relative to the updater's folder or to the work folder.
inline const QString kWorkFolder = QStringLiteral("Upgrade");
inline const QString kNoticeFile = QStringLiteral("UPVer.pif");
inline const QString kVersionFile = QStringLiteral("UPVer.ini");
inline const QString kPackageFile = QStringLiteral("ZVUP.PKQ");
inline const QString kSettingsFile = QStringLiteral("Language/VeskSystem/SetWindows.SEK");
inline const QString kPublicKeyFile = QStringLiteral("QYSystem/OrvaneSoftUp.pub");
inline const QString kRejectedSuffix = QStringLiteral(".rejected");
inline const QString kReasonSuffix = QStringLiteral(".txt"); // after kRejectedSuffix: why it was set aside

// The note-book's program file name, compared without letter case.
inline const QString kNoteBookFileName = QStringLiteral("quillory");

// Notices (copy data).
inline constexpr quint32 kNoticeTag = 12345;
inline const QByteArray kCloseNotice = QByteArrayLiteral("close");
inline const QByteArray kNoticePrefix = QByteArrayLiteral("#D1");
inline constexpr int kMinNoticeLength = 6; // a notice is sent only when longer than five characters

// Language texts, section "UP" of the language file.
inline const QString kTextSection = QStringLiteral("UP");
inline const QString kCaptionKey = QStringLiteral("Cap");
inline const QString kCloseKey = QStringLiteral("Close");
inline const QString kDoneKey = QStringLiteral("UpDon");

// The version file "UPVer.ini", section "Ver".
inline const QString kVersionSection = QStringLiteral("Ver");
inline const QString kVersionKey = QStringLiteral("Ver");
inline const QString kMessagePageKey = QStringLiteral("VerMsg");
inline const QString kPackageKeyPrefix = QStringLiteral("VerPH");
inline constexpr int kPackageKeyCount = 4;

// The updater's own settings, section "UP" of the settings file.
inline const QString kSettingsSection = QStringLiteral("UP");
inline const QString kArchivePasswordKey = QStringLiteral("ArchivePassword");
inline const QString kHomePageKey = QStringLiteral("HomePage");
inline const QString kDefaultArchivePassword = QStringLiteral("Pm7Tq2Wv8Ry3Hx6Lc4Nb9Gs1F");
inline const QString kDefaultHomePage = QStringLiteral("https://quillory.example/");

// Size limits of the downloads.
inline constexpr qint64 kTextDownloadLimit = qint64(1) << 20;
inline constexpr qint64 kSignatureDownloadLimit = 4096;
inline constexpr qint64 kPackageDownloadLimit = qint64(1) << 30;

} // namespace updater
