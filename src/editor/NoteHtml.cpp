/*
 * Builds and rewrites the BODY start tag of note pages. bodyTag composes one tag from the margins,
 * line height, font and a background colour or picture. buildNoteHtml wraps a new body with that
 * tag. RestyleNoteBody swaps it in for the page's own BODY tag, which a small scanner finds by
 * skipping comments, quoted attribute values and the contents of raw-text elements. ColorToHtml
 * turns the program's colour numbers into #rrggbb text.
 */
#include "editor/NoteHtml.h"

#include "editor/DataUri.h"
#include "platform/browser/TColor.h"

#include <cstdio>

namespace editor {

namespace {

// A value inside the double-quoted style attribute must not end it.
QByteArray attributeText(const QByteArray& text)
{
    // The ampersand is replaced first, so the '&' of an inserted &quot; is not escaped again.
    QByteArray out = text;
    out.replace('&', "&amp;");
    out.replace('"', "&quot;");
    return out;
}

struct BodyValues {
    QByteArray left, right, top, bottom, lineHeight;
    bool byColour = true;
    int backgroundColour = 16777215;
    QByteArray picturePath;
    QByteArray fontName, fontSize;
    int fontColour = 0;
};

QByteArray bodyTag(const BodyValues& v)
{
    // Values go in as given, with the unit appended: a margin "5" becomes "5%" and a font size
    // "16" becomes "16px". The margins follow the CSS shorthand order of top, right, bottom and
    // left.
    QByteArray tag = "<BODY style=\"FONT-SIZE: " + attributeText(v.fontSize) + "px; FONT-FAMILY: "
                     + attributeText(v.fontName) + "; COLOR: " + ColorToHtml(v.fontColour)
                     + "; LINE-HEIGHT: " + attributeText(v.lineHeight) + "%; MARGIN: " + attributeText(v.top)
                     + "% " + attributeText(v.right) + "% " + attributeText(v.bottom) + "% "
                     + attributeText(v.left) + "%\" ";
    // A colour value goes in without quotes; the picture's data URI from FileToDataUri brings its
    // own quotes.
    if (v.byColour)
        tag += "bgcolor=" + ColorToHtml(v.backgroundColour);
    else
        tag += "background=" + FileToDataUri(QString::fromUtf8(v.picturePath));
    tag += '>';
    return tag;
}

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isTagNameChar(char c) { return isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// The index just past the '>' that ends the tag opened at start, quotes respected; -1 when it never ends.
qsizetype tagEnd(const QByteArray& page, qsizetype start)
{
    // quote holds the open quote character, so a '>' inside an attribute value does not end the
    // tag.
    char quote = 0;
    for (qsizetype i = start + 1; i < page.size(); ++i) {
        const char c = page[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return -1;
}

// The position of the real BODY start tag, or -1.
qsizetype findBodyStartTag(const QByteArray& page)
{
    // The content of these elements is text, not markup, so a "<body" inside them is passed over.
    static const QByteArray rawTextElements[] = {"title", "style", "script", "textarea", "xmp"};
    const QByteArray lower = page.toLower();
    qsizetype i = 0;
    while (i < page.size()) {
        if (page[i] != '<') {
            ++i;
            continue;
        }
        // A comment that is never closed hides the rest of the page, so no BODY tag is found.
        if (page.mid(i, 4) == "<!--") {
            const qsizetype end = page.indexOf("-->", i + 4);
            if (end < 0)
                return -1;
            i = end + 3;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < page.size() && page[j] == '/';
        if (closing)
            ++j;
        qsizetype nameEnd = j;
        while (nameEnd < page.size() && isTagNameChar(page[nameEnd]))
            ++nameEnd;
        const QByteArray name = lower.mid(j, nameEnd - j);
        // A '<' not followed by a letter, as in "< " or "<!DOCTYPE", is stepped over one character
        // at a time.
        if (name.isEmpty() || !isAsciiLetter(page[j])) {
            ++i;
            continue;
        }
        // The name must end at a space, '>', '/' or the end of the page, so "<bodyx>" is not taken
        // for BODY.
        if (!closing && name == "body"
            && (nameEnd == page.size() || isSpace(page[nameEnd]) || page[nameEnd] == '>' || page[nameEnd] == '/'))
            return i;
        const qsizetype end = tagEnd(page, i);
        if (end < 0)
            return -1;
        i = end;
        if (closing)
            continue;
        for (const QByteArray& raw : rawTextElements) {
            if (name == raw) {
                // The search runs in the lowercased copy, so "</STYLE" also matches. The scan
                // resumes at that end tag, or jumps to the end of the page when there is none.
                // Example: in "<script>'<body>'</script>", the quoted "<body>" is skipped.
                const qsizetype close = lower.indexOf("</" + raw, i);
                i = close < 0 ? page.size() : close;
                break;
            }
        }
    }
    return -1;
}

} // namespace

QByteArray ColorToHtml(int colour)
{
    const QColor rgb = platform::colorFromTColor(colour);
    // Red goes in the low byte and blue in the high byte. Example: red 0x12, green 0x34 and blue
    // 0x56 give 0x563412, so snprintf writes "#563412" and the two swaps turn it into "#123456".
    const unsigned value = unsigned(rgb.red()) | unsigned(rgb.green()) << 8 | unsigned(rgb.blue()) << 16;
    char text[8];
    // Seven characters plus the terminator fill the 8-byte buffer; the mask keeps the text at six
    // hex digits.
    std::snprintf(text, sizeof text, "#%06x", value & 0xFFFFFFu);
    // "#bbggrr" -> "#rrggbb"
    std::swap(text[1], text[5]);
    std::swap(text[2], text[6]);
    return QByteArray(text, 7);
}

QByteArray buildNoteHtml(const PageSettings& s, const QByteArray& bodyUtf8)
{
    BodyValues v;
    v.left = s.left.toUtf8();
    v.right = s.right.toUtf8();
    v.top = s.top.toUtf8();
    v.bottom = s.bottom.toUtf8();
    v.lineHeight = s.lineHeight.toUtf8();
    v.byColour = s.byColour;
    v.backgroundColour = s.backgroundColour;
    v.picturePath = s.backgroundPicture.toUtf8();
    v.fontName = s.fontName.toUtf8();
    // Written as decimal text; bodyTag appends "px".
    v.fontSize = QByteArray::number(s.fontSize);
    v.fontColour = s.fontColour;
    return "<HTML>" + bodyTag(v) + bodyUtf8 + "</BODY></HTML>";
}

QByteArray RestyleNoteBody(const QByteArray& page, const QByteArray& left, const QByteArray& right,
                           const QByteArray& top, const QByteArray& bottom, const QByteArray& lineHeight,
                           bool byColour, int backgroundColour, const QByteArray& picturePath,
                           const QByteArray& fontName, const QByteArray& fontSize, int fontColour)
{
    BodyValues v {left, right, top, bottom, lineHeight, byColour, backgroundColour, picturePath,
                  fontName, fontSize, fontColour};
    const QByteArray tag = bodyTag(v);
    const qsizetype start = findBodyStartTag(page);
    // With no BODY tag found, the new tag goes in front of the whole page.
    if (start < 0)
        return tag + page;
    const qsizetype end = tagEnd(page, start);
    // A BODY tag that never closes is kept, whole, after the new tag.
    if (end < 0)
        return page.left(start) + tag + page.mid(start);
    // Only the old start tag is replaced; everything before and after it is kept byte for byte.
    return page.left(start) + tag + page.mid(end);
}

} // namespace editor
