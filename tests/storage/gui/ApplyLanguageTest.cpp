// Language texts on a form's components, and the main window's lists and titles.
#include "StandInMainWindow.h"
#include "platform/core/Text.h"
#include "storage/gui/ApplyLanguage.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace storage;
using qytest::MainWindowFixture;

namespace {

// A subclass with its own Q_OBJECT reports its own class name through the meta-object. The tests
// below show that such a subclass gets no component class and keeps its "Derived" caption, so
// texts are matched by exact class and not by inheritance.
class DerivedButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

// Keys are "object name->C" for a caption and "->H" for a hint. An empty caption (Silent,
// EmptyCap) leaves the built-in text as it is, and the Radio and Info hints are expected to have
// no effect. Key order in TabTool, SSFW and SSLX is the order of the main window's lists.
const char* kLanguage = R"([AT]
BJnew->C=新记
HasHint->C=text
Silent->C=
[Menu]
N8->C=新库
N8->H=make a library
EmptyCap->C=
[BUTTON]
Push->C=按
Push->H=push hint
Derived->C=never
Speed->C=快
Radio->C=选
Radio->H=ignored
[Label]
Info->C=标签
Info->H=ignored
LabelTI->C=笔记本
[TabTool]
笔记=
标签=
共享=
回收站=
收藏=
搜索=
[SSFW]
当前笔记库=x
全部=
[SSLX]
标题=
)";

} // namespace

class ApplyLanguageTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The text is written with "\n" and turned into "\r\n" before being stored as UTF-16LE
        // with a byte-order mark.
        ASSERT_TRUE(writeAll(paths().languageFile,
                             platform::toUtf16LeWithBom(QString::fromUtf8(kLanguage).replace("\n", "\r\n"))));
    }
    // The component is created with form as its parent, so form owns and deletes it. Its object
    // name is the key ApplyLanguage looks up.
    template <class T, class... Args>
    T* add(QWidget* form, const char* name, Args&&... args)
    {
        auto* c = new T(std::forward<Args>(args)..., form);
        c->setObjectName(name);
        return c;
    }
};

TEST_F(ApplyLanguageTest, ComponentTextsByExactClass)
{
    QWidget form;
    form.setObjectName("TZVAbout");
    auto* bjnew = add<QAction>(&form, "BJnew", "built-in");
    auto* hasHint = add<QAction>(&form, "HasHint", "built-in");
    hasHint->setToolTip("own hint");
    auto* silent = add<QAction>(&form, "Silent", "keep");
    auto* n8 = add<QAction>(&form, "N8", "x");
    // After marking, the action counts as a TMenuItem, so its texts come from the Menu section and
    // not from AT.
    markMenuItem(n8);
    auto* emptyCap = add<QAction>(&form, "EmptyCap", "built-in item");
    markMenuItem(emptyCap);
    auto* push = add<QPushButton>(&form, "Push", "p");
    auto* derived = add<DerivedButton>(&form, "Derived", "d");
    auto* speed = add<QToolButton>(&form, "Speed");
    // Auto-raise is switched off first so the check further down shows it is left alone outside
    // the main window.
    speed->setAutoRaise(false);
    auto* radio = add<QRadioButton>(&form, "Radio", "r");
    auto* info = add<QLabel>(&form, "Info", "i");

    ApplyLanguage(&form);

    EXPECT_EQ(bjnew->text(), QStringLiteral("新记"));
    EXPECT_EQ(platform::hint(bjnew), QStringLiteral("新记")); // no hint of its own: the caption
    EXPECT_EQ(hasHint->text(), "text");
    // HasHint has no "->H" key, so the tooltip set beforehand survives.
    EXPECT_EQ(hasHint->toolTip(), "own hint");
    EXPECT_EQ(silent->text(), "keep");
    EXPECT_TRUE(platform::hint(silent).isEmpty());
    EXPECT_EQ(n8->text(), QStringLiteral("新库"));
    EXPECT_EQ(platform::hint(n8), "make a library");
    EXPECT_EQ(emptyCap->text(), "built-in item");
    EXPECT_EQ(push->text(), QStringLiteral("按"));
    EXPECT_EQ(push->toolTip(), "push hint");
    EXPECT_EQ(derived->text(), "d");
    EXPECT_EQ(speed->text(), QStringLiteral("快"));
    EXPECT_FALSE(speed->autoRaise()); // not the main window: style kept
    EXPECT_EQ(radio->text(), QStringLiteral("选"));
    EXPECT_TRUE(radio->toolTip().isEmpty());
    EXPECT_EQ(info->text(), QStringLiteral("标签"));
    EXPECT_TRUE(info->toolTip().isEmpty());
}

TEST_F(ApplyLanguageTest, MainWindowListsAndTitles)
{
    // Only this name inside the main window is expected to have auto-raise switched on.
    auto* speed = add<QToolButton>(window->centralWidget(), "SpeedButtonMax");
    speed->setAutoRaise(false);
    // The stale item shows that the refill clears the list before adding the SSFW keys, which
    // gives 2 items, not 3.
    window->scope->addItem("stale");
    int scopeSignals = 0;
    QObject::connect(window->scope, &QComboBox::currentIndexChanged, [&] { ++scopeSignals; });
    // The page is moved to 2 and the record cleared so that only ApplyLanguage's change is left:
    // rebuilding the tabs returns to page 0, recorded once.
    window->pages->setCurrentIndex(2);
    window->pageChanges.clear();

    ApplyLanguage(window.get());

    EXPECT_TRUE(speed->autoRaise());
    QStringList tabs;
    for (int i = 0; i < window->pages->count(); ++i)
        tabs.append(window->pages->tabText(i));
    EXPECT_EQ(tabs, QStringList({"笔记", "标签", "共享", "回收站", "收藏", "搜索"}));
    EXPECT_EQ(window->pages->currentIndex(), 0);
    EXPECT_EQ(window->pageChanges, QList<int>({0}));

    // The title takes the LabelTI caption. Without a language file the tests expect the built-in
    // name instead.
    EXPECT_EQ(applicationTitle(), QStringLiteral("笔记本(Quillory) V21.03"));
    EXPECT_EQ(window->tray->toolTip(), applicationTitle());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("笔记本 V21.03"));
    EXPECT_EQ(window->title->text(), window->windowTitle());

    EXPECT_EQ(window->scope->count(), 2);
    EXPECT_EQ(window->scope->itemText(0), QStringLiteral("当前笔记库"));
    EXPECT_EQ(window->kind->count(), 1);
    EXPECT_EQ(scopeSignals, 0); // the settings handlers never see the refill
}

TEST_F(ApplyLanguageTest, MissingLanguageFileKeepsTextsAndEmptiesTheLists)
{
    QFile::remove(paths().languageFile);
    window->scope->addItem("stale");
    auto* bjnew = new QAction("新记", window.get());
    bjnew->setObjectName("BJnew");
    ApplyLanguage(window.get());
    EXPECT_EQ(bjnew->text(), QStringLiteral("新记"));
    // With no language file, the lists built from key names end up empty, while the captions
    // already on components stay.
    EXPECT_EQ(window->pages->count(), 0);
    EXPECT_EQ(window->scope->count(), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("小记 V21.03"));
    EXPECT_EQ(applicationTitle(), QStringLiteral("小记(Quillory) V21.03"));
}

// componentClass maps QAction to TAction, or to TMenuItem once marked, and QToolButton to
// TSpeedButton. It gives "" for a plain QWidget and for any subclass.
TEST(ComponentClassTest, ExactClassesOnly)
{
    QAction action(nullptr);
    EXPECT_EQ(componentClass(&action), "TAction");
    markMenuItem(&action);
    EXPECT_EQ(componentClass(&action), "TMenuItem");
    QWidget w;
    EXPECT_EQ(componentClass(&w), "");
    DerivedButton derived;
    EXPECT_EQ(componentClass(&derived), "");
    QToolButton tool;
    EXPECT_EQ(componentClass(&tool), "TSpeedButton");
}

#include "ApplyLanguageTest.moc"
