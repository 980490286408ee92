/*
 * Finds the first numbered .damaged name beside a path that nothing occupies.
 */
#include "platform/core/DamagedName.h"

#include <QFileInfo>

namespace platform {

QString damagedFileName(const QString& path)
{
    for (int n = 1; n <= 100; ++n) {
        const QString name = path + QStringLiteral(".damaged") + (n == 1 ? QString() : QStringLiteral("-%1").arg(n));
        // A dangling link counts as taken: exists() follows it and says false.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
    return {};
}

} // namespace platform
