// Undo and redo on the real engine, offscreen, against a model of the page's states: typed keys, pastes of
// what the engine copied, replacements, Replace all and picture inserts in any order, with Undo and Redo by
// the commands and by the page's own keys. Each Undo must give back the page as it was before the step it
// takes back, each Redo the page after it, and a new step after an undo ends the redo of what was undone.
#include "platform/browser/EditCommandTable.h"
#include "platform/browser/NoteBrowser.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTest>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace std::chrono_literals;
using platform::NoteBrowser;
namespace ec = platform::EditCommand;

namespace {

const QByteArray kNote = "<html><body style=\"FONT-SIZE: 12px\"></body></html>";
// The page a paste is copied from, with styles of its own.
const QByteArray kSource = "<html><body style=\"font-family: serif; font-size: 15px; color: #333\">"
                           "<p id=w>PASTEWORD</p><p id=r>one <b style=\"color:red\">RED</b> two</p></body></html>";
const char* kPicture = "<IMG src=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4"
                       "nGP4z8DwHwAFAAH/q842iQAAAABJRU5ErkJggg==\">";

enum class Op {
    Type, // a word typed at the caret
    CaretToStart,
    CaretToEnd,
    PasteWord, // the engine's copy of a word of the source page
    PasteStyled, // the engine's copy of a paragraph with a red bold word
    ReplaceOne,
    ReplaceAll,
    Picture, // a picture in a new paragraph, as the picture command inserts it
    Format, // the whole page made bold, italic or coloured, or deleted, by the engine's commands
    Undo,
    Redo,
};

// How undo, redo and paste reach the page.
enum class Way { Command, Keys, OtherKeys };

struct Step {
    Op op;
    Way way = Way::Command;
    const char* text = ""; // typed word, or the text to find
};

class UndoHistoryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_source = new NoteBrowser;
        s_source->resize(400, 200);
        s_source->show();
        ASSERT_TRUE(s_source->navigateBlank());
        ASSERT_TRUE(s_source->writePage(kSource));
        s_copies.push_back(copyOf("w"));
        s_copies.push_back(copyOf("r"));
        s_note = new NoteBrowser;
        s_note->resize(640, 400);
        s_note->show();
        s_note->setCallTimeout(30s);
        ASSERT_TRUE(s_note->navigateBlank());
        ASSERT_TRUE(s_note->setDesignMode(true));
    }
    static void TearDownTestSuite()
    {
        delete s_note;
        delete s_source;
        s_note = s_source = nullptr;
        s_copies.clear();
    }

    // What the engine puts on the clipboard for the element's contents.
    static std::pair<QString, QString> copyOf(const char* id)
    {
        EXPECT_TRUE(s_source->selectElementContents(QString::fromLatin1(id)).value_or(false));
        EXPECT_TRUE(s_source->copy());
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        EXPECT_TRUE(data && data->hasHtml());
        return {data ? data->html() : QString(), data ? data->text() : QString()};
    }

    static NoteBrowser& b() { return *s_note; }
    static QWidget* input() { return b().view()->focusProxy(); }
    static QVariant script(const QString& body) { return b().runScript(body).value_or(QVariant()); }
    static QString bodyHtml() { return script(QStringLiteral("return document.body.innerHTML;")).toString(); }
    static QString text() { return QString::fromUtf8(b().bodyTextUtf8().value_or("<failed>")); }

    void SetUp() override { startNote(); }

    // An empty note, its history and the model's with nothing in them.
    void startNote()
    {
        ASSERT_TRUE(b().writePage(kNote));
        // Keys are taken by the page a moment after they are sent: the page counts a mark key sent behind them.
        ASSERT_TRUE(b().runScript(QStringLiteral(
            "if (document.qyMarks === undefined) { document.qyMarks = 0; document.addEventListener('keyup', function (e) {"
            "  if (e.key === 'F13') document.qyMarks++; }, true); }"
            "return true;")));
        b().focusDocument();
        caret(false);
        m_states = {bodyHtml()};
        m_at = 0;
        m_typingOpen = false;
        m_pictures = 0;
        m_colours = 0;
    }

    // Sends the key clicks and waits until the page has taken them.
    static void keys(const std::function<void()>& send)
    {
        const int marks = script(QStringLiteral("return document.qyMarks;")).toInt();
        b().focusDocument();
        send();
        QTest::keyClick(input(), Qt::Key_F13);
        for (int i = 0; i < 300 && script(QStringLiteral("return document.qyMarks;")).toInt() == marks; ++i)
            QTest::qWait(10);
        ASSERT_EQ(script(QStringLiteral("return document.qyMarks;")).toInt(), marks + 1);
    }

    // Puts the caret at the start or the end of the body; true when it moved.
    static bool caret(bool toStart)
    {
        return script(QStringLiteral(
                          "var s = getSelection(), p = s.rangeCount ? [s.anchorNode, s.anchorOffset, s.focusNode,"
                          " s.focusOffset] : null, r = document.createRange();"
                          "r.selectNodeContents(document.body); r.collapse(%1); s.removeAllRanges(); s.addRange(r);"
                          "var q = [s.anchorNode, s.anchorOffset, s.focusNode, s.focusOffset];"
                          "return !p || p.some(function (x, i) { return x !== q[i]; });")
                          .arg(toStart ? QStringLiteral("true") : QStringLiteral("false")))
            .toBool();
    }

    void paste(int copy, Way way)
    {
        auto* data = new QMimeData;
        data->setHtml(s_copies[copy].first);
        data->setText(s_copies[copy].second);
        QGuiApplication::clipboard()->setMimeData(data);
        if (way == Way::Command)
            ASSERT_TRUE(b().execCommand(ec::Paste));
        else
            keys([] { QTest::keyClick(input(), Qt::Key_V, Qt::ControlModifier); });
    }

    void undoRedo(bool undo, Way way)
    {
        if (way == Way::Command)
            ASSERT_TRUE(b().execCommand(undo ? ec::Undo : ec::Redo));
        else if (undo)
            keys([] { QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier); });
        else if (way == Way::Keys)
            keys([] { QTest::keyClick(input(), Qt::Key_Y, Qt::ControlModifier); });
        else
            keys([] { QTest::keyClick(input(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); });
    }

    // A new state on top of the model's history, or the open typing run grown.
    void made(const QString& page, bool typing)
    {
        if (typing && m_typingOpen) {
            m_states[m_at] = page;
        } else {
            m_states.resize(m_at + 1);
            m_states.push_back(page);
            ++m_at;
        }
        m_typingOpen = typing;
    }

    // Runs one step on the page and holds the page against the model.
    void run(const Step& s)
    {
        const QString before = bodyHtml();
        switch (s.op) {
        case Op::Type: {
            const QString word = QString::fromLatin1(s.text);
            // A search that found nothing leaves no caret: the user clicks into the page first.
            if (!script(QStringLiteral("return getSelection().rangeCount > 0;")).toBool() && caret(false))
                m_typingOpen = false;
            keys([&] { QTest::keyClicks(input(), word); });
            // Always a step, even where it types what it replaced.
            ASSERT_TRUE(text().contains(word.trimmed())) << text().toStdString();
            made(bodyHtml(), true);
            return;
        }
        case Op::CaretToStart:
        case Op::CaretToEnd:
            if (caret(s.op == Op::CaretToStart))
                m_typingOpen = false;
            EXPECT_EQ(bodyHtml(), before);
            return;
        case Op::PasteWord:
        case Op::PasteStyled:
            // Always a step, even where it pastes what it replaced.
            paste(s.op == Op::PasteWord ? 0 : 1, s.way);
            ASSERT_TRUE(text().contains(QLatin1String(s.op == Op::PasteWord ? "PASTEWORD" : "RED")));
            made(bodyHtml(), false);
            return;
        case Op::ReplaceOne:
        case Op::ReplaceAll: {
            const bool all = s.op == Op::ReplaceAll;
            const bool found = text().contains(QLatin1String(s.text), Qt::CaseInsensitive);
            ASSERT_EQ(b().replaceText(QString::fromLatin1(s.text), all ? QStringLiteral("<b>Rz</b>")
                                                                      : QStringLiteral("Q"), all),
                      found);
            if (found)
                made(bodyHtml(), false);
            else
                EXPECT_EQ(bodyHtml(), before);
            return;
        }
        case Op::Picture: {
            const QString id = QStringLiteral("PIC%1").arg(++m_pictures);
            ASSERT_TRUE(b().execCommand(ec::ParagraphWithId, id));
            ASSERT_TRUE(b().insertHtmlAtElementStart(id, QString::fromLatin1(kPicture)).value_or(false));
            made(bodyHtml(), false);
            return;
        }
        case Op::Format: {
            m_typingOpen = false; // the page selected
            if (text().trimmed().isEmpty())
                return;
            ASSERT_TRUE(b().execCommand(ec::SelectAll));
            // Each a change: bold and italic toggle, a colour the page never had.
            const std::map<std::string, std::pair<int, QString>> commands{
                {"bold", {ec::Bold, {}}}, {"italic", {ec::Italic, {}}},
                {"colour", {ec::ForeColor, QString::number(++m_colours * 40009 % 0xFFFFFF)}},
                {"delete", {ec::Delete, {}}}};
            const auto& [number, argument] = commands.at(s.text);
            ASSERT_TRUE(b().execCommand(number, argument));
            ASSERT_NE(bodyHtml(), before);
            made(bodyHtml(), false);
            return;
        }
        case Op::Undo:
        case Op::Redo: {
            const bool undo = s.op == Op::Undo;
            undoRedo(undo, s.way);
            m_typingOpen = false;
            if (undo && m_at > 0)
                --m_at;
            else if (!undo && m_at + 1 < int(m_states.size()))
                ++m_at;
            EXPECT_EQ(bodyHtml().toStdString(), m_states[m_at].toStdString());
            return;
        }
        }
    }

    void runAll(const std::vector<Step>& steps)
    {
        std::string done;
        for (size_t i = 0; i < steps.size(); ++i) {
            done += std::to_string(int(steps[i].op)) + "/" + std::to_string(int(steps[i].way)) + " ";
            SCOPED_TRACE("steps (op/way) " + done);
            run(steps[i]);
            if (HasFatalFailure() || HasNonfatalFailure())
                return;
        }
    }

    static NoteBrowser* s_note;
    static NoteBrowser* s_source;
    static std::vector<std::pair<QString, QString>> s_copies;

    std::vector<QString> m_states; // the model: the page after each step of the history
    int m_at = 0; // the state the page should show
    bool m_typingOpen = false; // the latest step is typing that the next key continues
    int m_pictures = 0;
    int m_colours = 0;
};

NoteBrowser* UndoHistoryTest::s_note = nullptr;
NoteBrowser* UndoHistoryTest::s_source = nullptr;
std::vector<std::pair<QString, QString>> UndoHistoryTest::s_copies;

// The orders that went wrong, by the commands and by the keys.
TEST_F(UndoHistoryTest, MixedStepsUndoAndRedoInTheirOrder)
{
    const auto undos = [](int n, Way way) { return std::vector<Step>(n, Step{Op::Undo, way}); };
    const auto redos = [](int n, Way way) { return std::vector<Step>(n, Step{Op::Redo, way}); };
    struct Case {
        const char* name;
        std::vector<Step> before;
        int undos;
        std::vector<Step> between;
        int redos;
    };
    const Case cases[] = {
        {"typing, a paste, typing twice: all undone, all redone",
         {{Op::Type, Way::Command, "AAA "}, {Op::PasteWord}, {Op::Type, Way::Command, " BBB"}, {Op::CaretToStart},
          {Op::CaretToEnd}, {Op::Type, Way::Command, "C"}},
         4, {}, 5},
        {"the same with Replace all in place of the paste",
         {{Op::Type, Way::Command, "AAA "}, {Op::ReplaceAll, Way::Command, "aaa"}, {Op::Type, Way::Command, " BBB"},
          {Op::CaretToStart}, {Op::CaretToEnd}, {Op::Type, Way::Command, "C"}},
         4, {}, 5},
        {"a paste undone, something new typed and undone: the paste stays abandoned",
         {{Op::Type, Way::Command, "AAA "}, {Op::PasteWord}}, 1, {{Op::Type, Way::Command, "NEW"}, {Op::Undo}}, 3},
        {"typing undone, then a paste: the typing stays abandoned",
         {{Op::Type, Way::Command, "AAA "}, {Op::CaretToStart}, {Op::Type, Way::Command, "BBB"}}, 1,
         {{Op::PasteStyled}}, 2},
        {"a picture and a replacement between typing",
         {{Op::Type, Way::Command, "one two "}, {Op::Picture}, {Op::Type, Way::Command, "three"},
          {Op::ReplaceOne, Way::Command, "two"}, {Op::CaretToEnd}, {Op::Type, Way::Command, " four"}},
         5, {{Op::Redo}, {Op::Redo}, {Op::Undo}}, 5},
        {"the engine's commands between typing and a paste",
         {{Op::Type, Way::Command, "one "}, {Op::Format, Way::Command, "colour"}, {Op::PasteWord},
          {Op::Format, Way::Command, "bold"}, {Op::CaretToEnd}, {Op::Type, Way::Command, "two"}},
         5, {}, 5},
    };
    for (const Way way : {Way::Command, Way::Keys, Way::OtherKeys}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Command ? " (commands)" : " (keys)"));
            startNote();
            std::vector<Step> steps = c.before;
            for (const auto& part : {undos(c.undos, way), c.between, redos(c.redos, way)})
                steps.insert(steps.end(), part.begin(), part.end());
            for (Step& s : steps)
                if (s.op == Op::Undo || s.op == Op::Redo || s.op == Op::PasteWord || s.op == Op::PasteStyled)
                    s.way = way;
            runAll(steps);
            if (HasFailure())
                return;
        }
    }
}

// Seeded random orders of every kind of step, each state held against the model.
TEST_F(UndoHistoryTest, RandomOrdersOfStepsUndoAndRedoAsTheModelSays)
{
    const char* words[] = {"ab ", "cd", " ab cd ", "x"};
    const char* finds[] = {"ab", "cd", "PASTE", "b c", "zz"};
    const char* formats[] = {"bold", "italic", "colour", "delete"};
    constexpr int kSequences = 200, kSteps = 14;
    for (int seed = 1; seed <= kSequences; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        QRandomGenerator random{quint32(seed)};
        startNote();
        std::vector<Step> steps;
        for (int i = 0; i < kSteps; ++i) {
            const int pick = random.bounded(100);
            const Way way = Way(random.bounded(3));
            if (pick < 24)
                steps.push_back({Op::Type, way, words[random.bounded(4)]});
            else if (pick < 30)
                steps.push_back({random.bounded(2) ? Op::CaretToStart : Op::CaretToEnd});
            else if (pick < 40)
                steps.push_back({random.bounded(2) ? Op::PasteWord : Op::PasteStyled, way});
            else if (pick < 46)
                steps.push_back({Op::ReplaceOne, way, finds[random.bounded(5)]});
            else if (pick < 52)
                steps.push_back({Op::ReplaceAll, way, finds[random.bounded(5)]});
            else if (pick < 56)
                steps.push_back({Op::Picture});
            else if (pick < 60)
                steps.push_back({Op::Format, way, formats[random.bounded(4)]});
            else if (pick < 81)
                steps.push_back({Op::Undo, way});
            else
                steps.push_back({Op::Redo, way});
        }
        runAll(steps);
        if (HasFailure())
            return;
    }
}

} // namespace
