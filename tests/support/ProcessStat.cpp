/*
 * Reads /proc/<pid>/stat and splits it at the last ')', since the command name may itself hold
 * spaces or parentheses; an unreadable or too-short line gives nullopt.
 */
#include "ProcessStat.h"

#include <QFile>

namespace qytest {

std::optional<ProcessStat> processStat(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    const qsizetype open = line.indexOf('(');
    const qsizetype close = line.lastIndexOf(')');
    if (open < 0 || close < open || line.size() < close + 2)
        return std::nullopt;
    return ProcessStat{line.mid(open + 1, close - open - 1), line.mid(close + 2).trimmed().split(' ')};
}

} // namespace qytest
