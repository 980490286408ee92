#pragma once
// The one entry through which the main window gets the search page: finds the page's components by
// objectName (ComboBoxSStr, ComboBoxSSFW, ComboBoxSSLX, ButtonSSok, ButtonSSno, LabelSS, TreeSS, and the
// title trees TreeBQ and TreeShouCang), restores the page from the settings (scope and type indexes, the
// query history; nothing is written), then connects the handlers. It also lets the merge worker follow the
// closing flag (the Tag of EXEClose). A second call returns the page made by the first.
// Restoring is harmless to repeat: a construction that sets the indexes and the history again afterwards,
// with the boxes' signals blocked, writes nothing either (before ApplyLanguage has filled the scope and type
// lists, the indexes restored here are simply none).
class QMainWindow;

namespace search {

class SearchPage;

SearchPage* installSearchHandlers(QMainWindow* main);
// The page made for the main window, or nullptr.
SearchPage* searchPage(QMainWindow* main);

} // namespace search
