#pragma once
// The tab index of the main window's tab sets, read and set through the component's "tabIndex" property
// when it has one (a tab set whose index may be -1, no tab selected), else its "currentIndex".
class QObject;

namespace editor {

int tabIndex(const QObject* tabSet); // -1 without a tab set
void setTabIndex(QObject* tabSet, int index);
int tabCount(const QObject* tabSet);

} // namespace editor
