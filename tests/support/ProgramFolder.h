#pragma once
// A temporary program folder for a test: the shipped "QYSystem" tree copied in, removed at the end.
#include <QString>
#include <QTemporaryDir>

namespace qytest {

class ProgramFolder {
public:
    // withData = false gives an empty folder (a first run without shipped files).
    explicit ProgramFolder(bool withData = true);
    QString path() const;                       // the program folder, no trailing slash
    QString file(const QString& relative) const; // path() + "/" + relative
    // Copies the built programs (quillory and, unless told not to, OrvaneSoftUp) into the folder; returns
    // false when one is missing.
    bool installPrograms(bool withUpdater = true) const;
    bool valid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

QString shippedDataDir();   // the built data folder holding "QYSystem"
QString builtProgramsDir(); // the folder of the built programs
bool copyTree(const QString& from, const QString& to);

} // namespace qytest
