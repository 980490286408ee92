/*
 * Tests the tag and hint properties on Qt objects. A QAction's hint also becomes its tooltip, any
 * other QObject just stores it, and a null object reads back defaults. The final setTag on null
 * only has to return without crashing.
 */
#include "platform/core/Component.h"

#include <QAction>
#include <QObject>
#include <gtest/gtest.h>

using namespace platform;

TEST(Component, TagAndHint)
{
    QAction action;
    EXPECT_EQ(tag(&action), 0);
    setTag(&action, 7);
    EXPECT_EQ(tag(&action), 7);
    setHint(&action, QStringLiteral("Opens the library"));
    EXPECT_EQ(hint(&action), QStringLiteral("Opens the library"));
    EXPECT_EQ(action.toolTip(), QStringLiteral("Opens the library"));

    QObject plain;
    setHint(&plain, QStringLiteral("h"));
    EXPECT_EQ(hint(&plain), QStringLiteral("h"));
    EXPECT_EQ(tag(nullptr), 0);
    EXPECT_EQ(hint(nullptr), QString());
    setTag(nullptr, 1);
}
