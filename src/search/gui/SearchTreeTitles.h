#pragma once
// The title walk of one tree (tags or favourites): every node with a record, in depth-first order,
// collapsed ones included; a node whose title matches gives a row of the tree's name as its kind. The stop
// flag is tested before each node and waiting events run after each one. The walk goes over a copy of the
// records taken when it starts, so commands that change the tree meanwhile cannot disturb it.
#include <QStringList>

namespace platform {
class VirtualTree;
}

namespace search {

class PageSearchSink;

void SearchTreeTitles(platform::VirtualTree* tree, const QStringList& terms, int mode, PageSearchSink& sink);
// Over the main window's TreeSS, with the Stop button ButtonSSno.
void SearchTreeTitles(platform::VirtualTree* tree, const QStringList& terms, int mode);

} // namespace search
