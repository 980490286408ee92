/*
 * Draws every icon of the shared picture list in code when the list is built. A table maps each
 * index to a shape, a colour and, for the lettered kind, a text, and draw() paints one transparent
 * 16 by 16 pixmap per entry. The constructor fills m_icons in table order, so an icon's index is
 * its row in kPictures. icon() and pixmap() look up by that index and give an empty result outside
 * the range. Nothing is loaded from files, and the pictures do not change after construction.
 */
#include "shell/ImageList.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace shell {

namespace {

// Each shape has its own branch in draw(); only Glyph uses the picture's text.
enum class Shape { Minimize, Restore, Close, Maximize, Page, Folder, FolderOpen, Tile, Star, Glyph };

struct Picture {
    Shape shape;
    // An ARGB value, read with QColor::fromRgba, so the top byte is alpha.
    QRgb color;
    // Read only for Glyph; the other shapes carry an empty text.
    const char16_t* glyph;
};

// Index -> picture. Indexes carry meaning across the program (frame buttons 0-3, note 14, recycled 17,
// folders 11/12, library 15, favourites 55, chosen icons 53-74); the look is ours.
const Picture kPictures[ImageList::kCount] = {
    {Shape::Minimize, 0xff303030, u""},     // 0 minimise
    {Shape::Restore, 0xff303030, u""},      // 1 restore (maximised)
    {Shape::Close, 0xffc02020, u""},        // 2 close
    {Shape::Maximize, 0xff303030, u""},     // 3 maximise
    {Shape::Glyph, 0xff2e6fb7, u"Q"},       // 4 title icon
    {Shape::Glyph, 0xff5a4a8a, u"字"},      // 5 font
    {Shape::Glyph, 0xffb03030, u"×"},       // 6 delete
    {Shape::Glyph, 0xffb03030, u"■"},       // 7 stop
    {Shape::Glyph, 0xff4a6a8a, u"≡"},       // 8 function menu
    {Shape::Glyph, 0xffd08a00, u"签"},      // 9 tag
    {Shape::Glyph, 0xff2e8b57, u"搜"},      // 10 search
    {Shape::Folder, 0xffd8a830, u""},       // 11 collapsed node with children
    {Shape::FolderOpen, 0xffe8c050, u""},   // 12 expanded node with children
    {Shape::Glyph, 0xff2e8b57, u"+"},       // 13 new note
    {Shape::Page, 0xff4a7fbf, u""},         // 14 note
    {Shape::Glyph, 0xff8b5a2b, u"库"},      // 15 library
    {Shape::Tile, 0xff4a6a8a, u""},         // 16 window arrangement
    {Shape::Page, 0xff909090, u""},         // 17 note in the recycle bin
    {Shape::Glyph, 0xff404040, u"x²"},      // 18 superscript
    {Shape::Glyph, 0xff404040, u"x₂"},      // 19 subscript
    {Shape::Glyph, 0xff404040, u"U"},       // 20 underline
    {Shape::Glyph, 0xff707070, u"·"},       // 21
    {Shape::Glyph, 0xff2e8b57, u"找"},      // 22 find
    {Shape::Glyph, 0xff202020, u"B"},       // 23 bold
    {Shape::Glyph, 0xff202020, u"I"},       // 24 italic
    {Shape::Glyph, 0xffd08a00, u"裂"},      // 25 split tag
    {Shape::Glyph, 0xff707070, u"·"},       // 26
    {Shape::Glyph, 0xff707070, u"·"},       // 27
    {Shape::Glyph, 0xff3a8a3a, u"图"},      // 28 insert picture
    {Shape::Glyph, 0xff4a6a8a, u"↶"},       // 29 undo
    {Shape::Glyph, 0xff4a6a8a, u"↷"},       // 30 redo
    {Shape::Glyph, 0xff404040, u"左"},      // 31 align left
    {Shape::Glyph, 0xff404040, u"右"},      // 32 align right
    {Shape::Glyph, 0xff404040, u"中"},      // 33 centre
    {Shape::Glyph, 0xffc06020, u"色"},      // 34 colour schemes
    {Shape::Glyph, 0xff404040, u"S"},       // 35 strike-out
    {Shape::Glyph, 0xff404040, u"↵"},       // 36 line break
    {Shape::Glyph, 0xffb03030, u"锁"},      // 37 all notes read-only
    {Shape::Glyph, 0xff707070, u"·"},       // 38
    {Shape::Glyph, 0xff2e8b57, u"替"},      // 39 replace
    {Shape::Glyph, 0xffd03030, u"A"},       // 40 text colour
    {Shape::Glyph, 0xffd0a000, u"A"},       // 41 text background
    {Shape::Glyph, 0xff2e6fb7, u"存"},      // 42 save
    {Shape::Glyph, 0xff909090, u"擦"},      // 43 erase
    {Shape::Glyph, 0xff2e6fb7, u"全"},      // 44 save all
    {Shape::Glyph, 0xffd06030, u"锁"},      // 45 note read-only
    {Shape::Glyph, 0xffe0a000, u"☺"},       // 46 smiley
    {Shape::Glyph, 0xff404040, u"小"},      // 47 smaller
    {Shape::Glyph, 0xff404040, u"大"},      // 48 bigger
    {Shape::Glyph, 0xff6a4a8a, u"页"},      // 49 page set-up; a hit in a note's text
    {Shape::Glyph, 0xff404040, u"印"},      // 50 print preview
    {Shape::Glyph, 0xff8a5a2b, u"笺"},      // 51 templates
    {Shape::Glyph, 0xff707070, u"·"},       // 52
    {Shape::Star, 0xff2e6fb7, u""},         // 53 about / chosen icon
    {Shape::Star, 0xffd03030, u""},         // 54
    {Shape::Glyph, 0xffe0a000, u"★"},       // 55 favourites
    {Shape::Star, 0xff2e8b57, u""},         // 56
    {Shape::Star, 0xffd08a00, u""},         // 57
    {Shape::Star, 0xff8a2be2, u""},         // 58
    {Shape::Star, 0xff008b8b, u""},         // 59
    {Shape::Glyph, 0xffd03030, u"急"},      // 60
    {Shape::Glyph, 0xff2e6fb7, u"关"},      // 61 about box close
    {Shape::Glyph, 0xff2e8b57, u"记"},      // 62
    {Shape::Glyph, 0xffd08a00, u"要"},      // 63
    {Shape::Glyph, 0xff8a2be2, u"密"},      // 64
    {Shape::Glyph, 0xff2e6fb7, u"网"},      // 65 home page
    {Shape::Glyph, 0xff008b8b, u"书"},      // 66
    {Shape::Glyph, 0xffc06020, u"工"},      // 67
    {Shape::Glyph, 0xff8b5a2b, u"家"},      // 68
    {Shape::Glyph, 0xffd03030, u"♥"},       // 69
    {Shape::Glyph, 0xff2e8b57, u"✓"},       // 70
    {Shape::Glyph, 0xffd08a00, u"!"},       // 71
    {Shape::Glyph, 0xff4a6a8a, u"?"},       // 72
    {Shape::Glyph, 0xff8a2be2, u"♪"},       // 73
    {Shape::Glyph, 0xff2e6fb7, u"标"},      // 74 note icons
    {Shape::Glyph, 0xff2e8b57, u"Q"},       // 75 contact
    {Shape::Glyph, 0xff4a6a8a, u"☎"},       // 76 telephone
    {Shape::Glyph, 0xff404040, u"→"},       // 77 indent
    {Shape::Glyph, 0xff404040, u"←"},       // 78 outdent
};

QPixmap draw(const Picture& pic)
{
    // The transparent fill means only the strokes show over a button's background.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    // With antialiasing on, the .5 coordinates put one-pixel lines on pixel centres, so they stay
    // crisp instead of smearing over two pixels.
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor c = QColor::fromRgba(pic.color);
    // A 1.6 width is shared by minimise, maximise and restore; close widens it to 2.0.
    QPen pen(c, 1.6);
    switch (pic.shape) {
    case Shape::Minimize:
        p.setPen(pen);
        p.drawLine(QPointF(3.5, 12.5), QPointF(12.5, 12.5));
        break;
    case Shape::Maximize:
        p.setPen(pen);
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case Shape::Restore:
        p.setPen(pen);
        p.drawRect(QRectF(3.5, 6.5, 7, 6));
        // The back window's outline starts and ends on the front rectangle's edges, so it looks
        // hidden behind it.
        p.drawPolyline(QList<QPointF>{{6.5, 6.5}, {6.5, 3.5}, {12.5, 3.5}, {12.5, 9.5}, {10.5, 9.5}});
        break;
    case Shape::Close:
        pen.setWidthF(2.0);
        p.setPen(pen);
        p.drawLine(QPointF(4, 4), QPointF(12, 12));
        p.drawLine(QPointF(12, 4), QPointF(4, 12));
        break;
    case Shape::Page: {
        QPainterPath path;
        path.moveTo(3.5, 1.5);
        path.lineTo(10, 1.5);
        path.lineTo(12.5, 4);
        path.lineTo(12.5, 14.5);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        // The page outline is a darker shade of the colour, around a white fill.
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(Qt::white);
        p.drawPath(path);
        p.setPen(QPen(c, 1));
        // y takes 5.5, 8.0 and 10.5; at 13.0 the test fails, so each page shows three text lines.
        for (double y = 5.5; y < 13; y += 2.5)
            p.drawLine(QPointF(5, y), QPointF(11, y));
        break;
    }
    case Shape::Folder:
    case Shape::FolderOpen:
        p.setPen(QPen(c.darker(150), 1));
        p.setBrush(c);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        if (pic.shape == Shape::FolderOpen) {
            p.setBrush(c.lighter(130));
            // The open folder adds a lighter slanted flap over the lower part of the closed
            // folder's drawing.
            p.drawPolygon(QPolygonF(QList<QPointF>{{3, 7.5}, {15, 7.5}, {13, 13.5}, {1.5, 13.5}}));
        }
        break;
    case Shape::Tile:
        p.setPen(QPen(c, 1));
        p.setBrush(c.lighter(170));
        p.drawRect(QRectF(1.5, 2.5, 8, 7));
        p.drawRect(QRectF(6.5, 6.5, 8, 7));
        break;
    case Shape::Star: {
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Even points lie on the outer radius 7.0 and odd points on the inner radius 3.2,
            // which gives five tips from ten points.
            const double r = (i % 2) ? 3.2 : 7.0;
            // The start is a quarter turn back, so point 0 is straight up; each step is a tenth of
            // a turn, around the centre (8, 8.5).
            const double a = -1.5708 + i * 0.6283;
            star << QPointF(8 + r * std::cos(a), 8.5 + r * std::sin(a));
        }
        p.setPen(QPen(c.darker(140), 1));
        p.setBrush(c);
        p.drawPolygon(star);
        break;
    }
    case Shape::Glyph: {
        p.setPen(QPen(c.darker(130), 1));
        // The glyph sits on a rounded tile, a much lighter shade of its colour, with a slightly
        // darker border.
        p.setBrush(c.lighter(185));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = p.font();
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(c);
        // The text is drawn bold at 12 pixels, centred in the full 16 by 16 square, in the
        // picture's own colour.
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf16(pic.glyph));
        break;
    }
    }
    return pm;
}

} // namespace

ImageList::ImageList(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("ImageList1"));
    m_icons.reserve(kCount);
    // The list is filled in table order, so the position in m_icons equals the row in kPictures.
    for (const Picture& pic : kPictures)
        m_icons.append(QIcon(draw(pic)));
}

QIcon ImageList::icon(int index) const
{
    // Negative or too-large indexes give a null QIcon rather than failing.
    return index >= 0 && index < m_icons.size() ? m_icons[index] : QIcon();
}

QPixmap ImageList::pixmap(int index) const
{
    // Asks for 16 by 16, the size draw() paints, so the pixmap is not scaled.
    return index >= 0 && index < m_icons.size() ? m_icons[index].pixmap(16, 16) : QPixmap();
}

} // namespace shell
