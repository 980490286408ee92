#pragma once
// The updater's command line and its four forms. Arguments are numbered from 1; a missing one reads "".
//   notice fetch:       "#D1" <notice URL> <receiver's window class>
//   plain download:     "#D2" <file URL> <target path>
//   install and launch: <language file> "1" <note-book program> <package>
//   update check:       <language file> <version file URL> <note-book program> <installed version> <window class>
#include <QString>
#include <QStringList>

namespace updater {

class UpdaterCommandLine {
public:
    enum class Form { NoticeFetch, PlainDownload, InstallAndLaunch, UpdateCheck };

    UpdaterCommandLine() = default;
    explicit UpdaterCommandLine(const QStringList& arguments) : m_args(arguments) {} // without the program

    QString arg(int n) const { return n >= 1 && n <= m_args.size() ? m_args.at(n - 1) : QString(); }
    const QStringList& arguments() const { return m_args; }

    // Argument 1 is compared exactly, letter case included ("#d1" is a language file name); argument 2
    // tells the last two forms apart.
    Form form() const;
    bool isInstallForm() const { return form() == Form::InstallAndLaunch; }

private:
    QStringList m_args;
};

} // namespace updater
