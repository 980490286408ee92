// Histories of texts the settings file cannot hold as they are: multi-line texts, "=", ";" and "[".
// The history keeps working and nothing else in the settings file changes.
#include "storage/StorageFixture.h"

#include "search/gui/RememberInCombo.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"

#include <QComboBox>

namespace {

class RememberInComboTest : public qytest::StorageFixture {
protected:
    void SetUp() override
    {
        StorageFixture::SetUp();
        storage::writeSetting(storage::settings::WindowsMax, "4");
        combo.setObjectName(storage::settings::kHistorySearch);
        combo.setEditable(true);
    }
    QComboBox combo;
};

TEST_F(RememberInComboTest, TextsThatWouldChangeOtherSettingsAreSavedAsTheKeysTheyReadBackAs)
{
    struct Case {
        QString typed;
        QString listed; // entry 0 of the list
        QString saved;  // the key saved for it; "" for none
    };
    const Case cases[] = {
        {"two\r\nlines", "two lines", "two lines"},
        {"x\r\n[SET]\r\nWindowsMax=9", "x [SET] WindowsMax=9", "x [SET] WindowsMax"},
        {"line\nfeed\rreturn", "line feed return", "line feed return"},
        {"a=b", "a=b", "a"},
        {";not a comment", ";not a comment", ""},
        {"[abc]", "[abc]", "[abc]"},
        {" padded ", " padded ", "padded"},
        {QString::fromUtf8("笔记"), QString::fromUtf8("笔记"), QString::fromUtf8("笔记")},
    };
    QStringList saved;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        search::RememberInCombo(c.typed, &combo);
        EXPECT_EQ(combo.itemText(0), c.listed);
        if (!c.saved.isEmpty())
            saved.prepend(c.saved);
        const platform::IniFile ini = storage::loadSettingsFile();
        EXPECT_EQ(ini.sectionNames(), QStringList({"SET", storage::settings::kHistorySearch}));
        EXPECT_EQ(ini.keyNames("SET"), QStringList({"WindowsMax"}));
        EXPECT_EQ(storage::readSettingInt(storage::settings::WindowsMax, 0), 4);
        EXPECT_EQ(ini.keyNames(storage::settings::kHistorySearch), saved);
    }

    // After a restart the list holds what was saved.
    QComboBox again;
    again.setObjectName(storage::settings::kHistorySearch);
    search::restoreComboHistory(&again);
    QStringList restored;
    for (int i = 0; i < again.count(); ++i)
        restored.append(again.itemText(i));
    EXPECT_EQ(restored, saved);
}

TEST_F(RememberInComboTest, AMultiLineTextMatchesItsOneLineEntry)
{
    search::RememberInCombo("a b", &combo);
    search::RememberInCombo("other", &combo);
    search::RememberInCombo("A\r\nB", &combo); // the same entry: moved up, not added
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), "a b");
    EXPECT_EQ(storage::loadSettingsFile().keyNames(storage::settings::kHistorySearch),
              QStringList({"a b", "other"}));
}

} // namespace
