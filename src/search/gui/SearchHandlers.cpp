/*
 * Makes the search page once per main window. searchPage looks for it among the window's direct
 * children. installSearchHandlers otherwise hooks the closing flag, builds the page, restores its
 * settings, then connects its handlers.
 */
#include "search/gui/SearchHandlers.h"

#include "search/MThread.h"
#include "search/gui/SearchPage.h"

#include <QMainWindow>

namespace search {

SearchPage* searchPage(QMainWindow* main)
{
    return main ? main->findChild<SearchPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

SearchPage* installSearchHandlers(QMainWindow* main)
{
    if (!main)
        return nullptr;
    if (SearchPage* page = searchPage(main))
        return page;
    watchClosingFlag(main->findChild<QObject*>(QStringLiteral("EXEClose")));
    auto* page = new SearchPage(main);
    page->restoreSettings();
    page->connectHandlers();
    return page;
}

} // namespace search
