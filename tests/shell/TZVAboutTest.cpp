// The about box shows its texts whole in the fonts in use: labels and buttons are sized for their texts,
// nothing overlaps, and the box holds them all.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "platform/desktop/FontFamilies.h"
#include "shell/TZVAbout.h"
#include "support/WindowShot.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

namespace {

using shtest::ShellFixture;

QList<QWidget*> textWidgets(TZVAbout& box)
{
    return {box.LabelCaptain, box.LabelZZVJJ, box.LabelZZVJJ1, box.LabelZZVJJ2,
            box.SpeedButtonPH, box.SpeedButtonQQ, box.SpeedButtonHP, box.SpeedButtonClose1};
}

// Every text is drawn whole: no clipped line, no elided caption, no overlap, all inside the edges.
void expectTextsWhole(TZVAbout& box)
{
    const QRect inside = QRect(QPoint(0, 0), box.size()).adjusted(4, 29, -4, -4);
    QList<QWidget*> body = textWidgets(box);
    body << box.Image1 << box.Image2;
    for (QWidget* w : textWidgets(box)) {
        SCOPED_TRACE(w->objectName().toStdString());
        const auto* label = qobject_cast<QLabel*>(w);
        if (label && label->wordWrap())
            EXPECT_GE(w->height(), label->heightForWidth(w->width()));
        else
            EXPECT_TRUE(w->width() >= w->sizeHint().width() && w->height() >= w->sizeHint().height())
                << w->size().width() << "x" << w->size().height() << " < " << w->sizeHint().width() << "x"
                << w->sizeHint().height();
    }
    for (QWidget* w : body) {
        EXPECT_TRUE(inside.contains(w->geometry())) << w->objectName().toStdString();
        for (QWidget* other : body)
            if (other != w) {
                EXPECT_FALSE(w->geometry().intersects(other->geometry()))
                    << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
            }
    }
    EXPECT_EQ(box.Panel1->width(), box.width());
    EXPECT_EQ(box.Label2->x(), box.width() - 4);
    EXPECT_EQ(box.Label4->geometry(), QRect(0, box.height() - 4, box.width(), 4));
    EXPECT_EQ(box.SpeedButtonClose->geometry().right(), box.width() - 5);
}

// On the Chinese desktop the program sets up at start: the forms' families mapped to installed fonts.
class AboutTexts : public ShellFixture {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(platform::mapFontFamilies()); }
};

TEST_F(AboutTexts, TheFormsFamiliesResolveToFontsOfTheirKind)
{
    open();
    TZVAbout box(window.get());
    struct Case {
        const char* what;
        QFont font;
        platform::FontKind kind;
    } cases[] = {
        {"main window", window->font(), platform::FontKind::Song},
        {"about box", box.font(), platform::FontKind::Sans},
        {"title strip", box.Panel1->font(), platform::FontKind::Song},
        {"program title", box.LabelCaptain->font(), platform::FontKind::Kai},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(platform::preferredFamilies(c.kind).contains(QFontInfo(c.font).family()))
            << c.what << ": " << QFontInfo(c.font).family().toStdString();
}

TEST_F(AboutTexts, TheShownBoxHoldsItsTextsWhole)
{
    open();
    window->showCentred();
    bool shown = false;
    TZVAbout::onShown() = [&](TZVAbout* box) {
        shown = true;
        EXPECT_TRUE(box->LabelCaptain->text().endsWith("Quillory"));
        EXPECT_TRUE(box->SpeedButtonQQ->text().contains("@")); // the contact line from the language file
        expectTextsWhole(*box);
        EXPECT_GE(box->width(), 554);
        EXPECT_GE(box->height(), 316);
        qytest::saveWindowShot(box, "about-box");
    };
    window->ui().AboutZV->trigger();
    TZVAbout::onShown() = {};
    EXPECT_TRUE(shown);
}

TEST_F(AboutTexts, LabelsFollowTheFontInUse)
{
    struct Case {
        double scale;
        const char* contact;
    } cases[] = {
        {1.0, "短"},
        {1.0, "联系: a-rather-long-address@quillory.example"},
        {1.6, "联系: support@quillory.example"},
        {2.2, "电话: 000-0000000"},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.contact);
        TZVAbout box(window.get());
        const QRect captainBefore = box.LabelCaptain->geometry();
        for (QWidget* w : textWidgets(box)) {
            QFont f = w->font();
            f.setPixelSize(int(f.pixelSize() * c.scale));
            w->setFont(f);
        }
        box.LabelCaptain->setText(QStringLiteral("笔记本\n\nQuillory"));
        box.LabelZZVJJ->setText(QStringLiteral("本程序是一个中文桌面笔记本: 笔记按笔记库分类保存在本机, 支持标签、收藏、回收站和全文搜索。"));
        box.LabelZZVJJ1->setText(QStringLiteral("每篇笔记是一张可编辑的网页, 可设置字体、颜色、图片、页面样式和信笺模板。"));
        box.LabelZZVJJ2->setText(QStringLiteral("全部数据保存在程序文件夹中, 复制文件夹即可备份。"));
        box.SpeedButtonPH->setText(QString::fromUtf8(c.contact));
        box.SpeedButtonQQ->setText(QString::fromUtf8(c.contact));
        box.fitToTexts();
        expectTextsWhole(box);
        // The form's places are kept where the texts fit: nothing moves left or up.
        EXPECT_EQ(box.LabelCaptain->pos(), captainBefore.topLeft());
        EXPECT_GE(box.LabelCaptain->width(), captainBefore.width());
    }
}

TEST_F(AboutTexts, TextsThatFitKeepTheFormsGeometry)
{
    open();
    TZVAbout box(window.get());
    QList<QRect> before;
    for (QWidget* w : textWidgets(box))
        before << w->geometry();
    box.fitToTexts(); // no texts but the close button's "关"
    EXPECT_EQ(box.size(), QSize(554, 316));
    QList<QRect> after;
    for (QWidget* w : textWidgets(box))
        after << w->geometry();
    EXPECT_EQ(after, before);
}

} // namespace
