// The search page's pictures, errors of its setting and history writes, the find word's note, the main
// window's handlers, and long hit lists.
#include "SearchPageFixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>

using namespace searchpagetest;

namespace {

// ImageList1 as the pages ask it for pictures: picture i is filled with grey level 20 * i.
class StandInImages : public QObject {
    Q_OBJECT
public:
    explicit StandInImages(QObject* parent) : QObject(parent) { setObjectName("ImageList1"); }
    Q_INVOKABLE QIcon icon(int index) const { return QIcon(picture(index)); }
    static QPixmap picture(int index)
    {
        QPixmap p(16, 16);
        p.fill(QColor(20 * index, 20 * index, 20 * index));
        return p;
    }
};

// A main window that publishes the page's handlers under their own names and forwards them.
class ForwardingMain : public StandInMain {
    Q_OBJECT
public:
    QStringList called;
public slots:
    void ButtonSSokClick() { forward("ButtonSSokClick", &search::SearchPage::ButtonSSokClick); }
    void ButtonSSnoClick() { forward("ButtonSSnoClick", &search::SearchPage::ButtonSSnoClick); }
    void ComboBoxSSFWChange() { forward("ComboBoxSSFWChange", &search::SearchPage::ComboBoxSSFWChange); }
    void ComboBoxSSLXChange() { forward("ComboBoxSSLXChange", &search::SearchPage::ComboBoxSSLXChange); }
    void TreeSSColumnClick(int column)
    {
        called.append("TreeSSColumnClick " + QString::number(column));
        search::searchPage(this)->TreeSSColumnClick(column);
    }

private:
    void forward(const char* name, void (search::SearchPage::*handler)())
    {
        called.append(name);
        (search::searchPage(this)->*handler)();
    }
};

QImage imageOf(const QIcon& icon) { return icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

TEST_F(SearchPageTest, TheButtonsShowTheirPictures)
{
    new StandInImages(main.get());
    search::installSearchHandlers(main.get());
    EXPECT_EQ(imageOf(main->ok->icon()), StandInImages::picture(10).toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(imageOf(main->no->icon()), StandInImages::picture(7).toImage().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(main->no->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
}

TEST_F(SearchPageTest, SettingsThatCannotBeWrittenAreReportedAndTheSearchGoesOn)
{
    search::installSearchHandlers(main.get());
    // A folder where the settings file should be: every write fails.
    const QString settings = storage::mainPaths().settingsFile;
    ASSERT_TRUE(QFile::remove(settings));
    ASSERT_TRUE(QDir().mkdir(settings));

    main->type->setCurrentIndex(1); // the change handler runs inside Qt's signal
    EXPECT_EQ(errors.size(), 1);
    search::searchPage(main.get())->ComboBoxSSFWChange();
    EXPECT_EQ(errors.size(), 2);

    // The history cannot be saved: the search runs all the same and says so once it has ended.
    errors.clear();
    search("周报", 1);
    EXPECT_EQ(rows(), QStringList({"xBJ 周报"}));
    EXPECT_EQ(main->query->itemText(0), "周报");
    EXPECT_EQ(errors.size(), 1);
    expectIdle();
}

TEST_F(SearchPageTest, ClicksReachThePageThroughTheMainWindowsHandlers)
{
    auto forwarding = std::make_unique<ForwardingMain>();
    ForwardingMain* window = forwarding.get();
    main = std::move(forwarding);
    storage::setZI2020Main(window);
    search::installSearchHandlers(window);

    main->type->setCurrentIndex(1);
    search("周报", 1);
    EXPECT_EQ(rows(), QStringList({"xBJ 周报"}));
    EXPECT_EQ(window->called, QStringList({"ComboBoxSSLXChange", "ButtonSSokClick"}));

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QRect cell = main->results->nodeRect(main->results->store().topLevel(0), 0);
    QTest::mouseClick(main->results->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(window->called.last(), "TreeSSColumnClick 0");
    EXPECT_EQ(located, QStringList({kLib + "/" + kNote2}));
}

TEST_F(SearchPageTest, ALongHitListStopsAtTheEventsThatDeliverStop)
{
    for (int i = 0; i < 3000; ++i)
        addNode(main->tags, QString("tag %1 abc").arg(i), kTagNote, kLib + kSep);
    search::installSearchHandlers(main.get());
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    // Stop is clicked with the first events that run (every millisecond here); no row follows them.
    search::PageSearchSink::setPumpInterval(1);
    int rowsAtStop = -1;
    QObject::connect(main->no, &QAbstractButton::clicked, main.get(),
                     [&] { rowsAtStop = main->results->store().totalCount(); });
    QObject::connect(&main->results->store(), &platform::NodeStore::nodeInserted, main->no, [this] {
        if (main->results->store().totalCount() == 1)
            QMetaObject::invokeMethod(main->no, [this] { QTest::mouseClick(main->no, Qt::LeftButton); },
                                      Qt::QueuedConnection);
    });
    search("abc");
    ASSERT_GE(rowsAtStop, 1);
    EXPECT_EQ(main->results->store().totalCount(), rowsAtStop);

    // The Stop flag set while a row is added ends the walk before the next row.
    QObject::disconnect(&main->results->store(), &platform::NodeStore::nodeInserted, main->no, nullptr);
    QObject::connect(&main->results->store(), &platform::NodeStore::nodeInserted, main->no, [this] {
        if (main->results->store().totalCount() == 500)
            platform::setTag(main->no, 1);
    });
    search("abc");
    EXPECT_EQ(main->results->store().totalCount(), 500);
    // Rows come initialized and visible, in order.
    for (int i : {0, 250, 499}) {
        platform::TreeNode* row = main->results->store().topLevel(i);
        EXPECT_TRUE(row->isInitialized());
        EXPECT_TRUE(row->isVisible());
        EXPECT_EQ(trees::findRecord(row)->Cap, QString("tag %1 abc").arg(i));
    }
}

TEST_F(SearchPageTest, TheFindWordGoesToTheActiveNotesFindBox)
{
    search::installSearchHandlers(main.get());
    search("周报");
    ASSERT_EQ(rows(), QStringList({"xBJ 周报"}));
    main->results->store().setFocusedNode(main->results->store().topLevel(0));

    // Other notes have their find boxes open; the active note's box gets the word.
    constexpr int kOthers = 5;
    QList<TTXT1*> notes;
    for (int i = 0; i <= kOthers; ++i) {
        auto* note = new TTXT1(main.get());
        note->show();
        notes.append(note);
    }
    for (int i = 0; i < kOthers; ++i) {
        editor::NoteFindDialog* box = editor::NoteFindDialog::open(notes[i]->Browser);
        box->setFindText("own text");
    }
    main->area->setActiveSubWindow(notes[kOthers]);
    ASSERT_EQ(main->area->activeSubWindow(), notes[kOthers]);
    search::searchPage(main.get())->TreeSSColumnClick(2);
    editor::NoteFindDialog* active = editor::NoteFindDialog::of(notes[kOthers]->Browser);
    ASSERT_TRUE(active);
    EXPECT_TRUE(active->isVisible());
    EXPECT_EQ(active->findText(), "周报");
    for (int i = 0; i < kOthers; ++i)
        EXPECT_EQ(editor::NoteFindDialog::of(notes[i]->Browser)->findText(), "own text");
    editor::setProgramClosing(true);
    qDeleteAll(notes);
    editor::setProgramClosing(false);
}

#include "SearchPageFaultsTest.moc"
