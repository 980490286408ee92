#pragma once
// A process's line in /proc/<pid>/stat, split where its command name (which may hold spaces) ends.
#include <QByteArray>
#include <QList>

#include <optional>

namespace qytest {

struct ProcessStat {
    QByteArray name;           // the command name, without its parentheses
    QList<QByteArray> fields;  // the fields after it: state, parent id, ... (fields[0] is the state)
};

std::optional<ProcessStat> processStat(qint64 pid);

} // namespace qytest
