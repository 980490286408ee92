#pragma once
// Qt's own texts (standard buttons, file, colour, font and print dialogs, the browser engine's menus)
// in simplified Chinese, whatever the machine's locale: the whole interface is Chinese.
#include <QStringList>

class QCoreApplication;

namespace platform {

// The catalogues of Qt's translations that the programs load, in the order they are installed.
QStringList qtCatalogues();

// Loads each catalogue for zh_CN from Qt's translations folder and installs it on the application.
// Returns the catalogues that could not be loaded (then Qt shows its English texts for them).
QStringList installQtChineseTranslations(QCoreApplication& app);

} // namespace platform
