#pragma once
// A temporary program folder with the data folders the storage code writes into, and the main window's
// paths pointing at it.
#include "support/ProgramFolder.h"
#include "platform/core/FileHelpers.h"
#include "storage/MainPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

namespace qytest {

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.valid());
        QDir().mkpath(folder.file("QYSystem/KuData/BuData"));
        QDir().mkpath(folder.file("QYSystem/Language"));
        platform::setProgramDir(folder.path());
        storage::initMainPaths(folder.path());
    }
    void TearDown() override { platform::setProgramDir(QString()); }

    const storage::MainPaths& paths() const { return storage::mainPaths(); }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static bool writeAll(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // Names of the files of a folder (no folders).
    static QStringList fileNames(const QString& dir) { return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    ProgramFolder folder{false};
};

// The 18-digit ids the tests use.
inline const QString kLib1 = QStringLiteral("101112202601010001");
inline const QString kLib2 = QStringLiteral("202122202602020002");
inline const QString kLib3 = QStringLiteral("303132202603030003");
inline const QString kNote1 = QStringLiteral("414243202604040004");
inline const QString kNote2 = QStringLiteral("515253202605050005");

} // namespace qytest
