/*
 * Checks TabSet through QTabBar's currentChanged signal: an index set from code, or through the
 * "tabIndex" property, reports each real change once, while appending and clearing tabs report
 * nothing. A width hook widens a measured tab, and hit-testing then finds it.
 */
#include "shell/TabSet.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

TEST(TabSet, AnIndexSetFromCodeReportsTheChangeOnce)
{
    shell::TabSet tabs;
    QSignalSpy changed(&tabs, &QTabBar::currentChanged);
    tabs.appendTab("a");
    tabs.appendTab("b");
    EXPECT_EQ(changed.count(), 0); // appending reports nothing
    EXPECT_EQ(tabs.tabIndex(), -1);

    tabs.setTabIndex(0); // from no selection to the tab that is current underneath: still a change
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(tabs.tabIndex(), 0);
    tabs.setTabIndex(0); // the same index again reports nothing
    EXPECT_EQ(changed.count(), 1);
    tabs.setTabIndex(1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.last().at(0).toInt(), 1);

    tabs.setTabIndex(-1);
    EXPECT_EQ(tabs.tabIndex(), -1);
    EXPECT_EQ(tabs.property("tabIndex").toInt(), -1);
    // The clear to -1 and this property write together add one report, going from 2 to 3.
    tabs.setProperty("tabIndex", 1);
    EXPECT_EQ(tabs.tabIndex(), 1);
    EXPECT_EQ(changed.count(), 3);

    // Clearing leaves no selection and reports no change.
    tabs.clearTabs();
    EXPECT_EQ(tabs.count(), 0);
    EXPECT_EQ(tabs.tabIndex(), -1);
    EXPECT_EQ(changed.count(), 3);
}

TEST(TabSet, MeasureAndHitTest)
{
    shell::TabSet tabs;
    tabs.setTabHeight(30);
    // The hook adds 40 to each measured width, so the single tab is at least 40 wide.
    tabs.onMeasureTab = [](shell::TabSet*, int, int& width) { width += 40; };
    tabs.appendTab("note");
    tabs.resize(400, 32);
    const QRect r = tabs.tabRect(0);
    EXPECT_EQ(r.height(), 30);
    EXPECT_GE(r.width(), 40);
    EXPECT_EQ(tabs.tabAtPoint(r.center()), 0);
    // A point 5 px past the only tab's right edge hits no tab.
    EXPECT_EQ(tabs.tabAtPoint(QPoint(r.right() + 5, 5)), -1);
}

} // namespace
