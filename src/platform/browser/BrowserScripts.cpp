/*
 * Builds the JavaScript a NoteBrowser runs in its page, each result a function body that ends in a
 * return. Caller text only ever enters a script through literal(), so quotes and line breaks in
 * HTML, ids or style values stay inside string literals. Helper functions such as qyApplyMode and
 * qyStyleCommand are prepended to each script that calls them, so every script stands on its own.
 * Only writePageInSlices yields several scripts, and those must run in order in the same page: the
 * earlier ones fill window.qySlices, and the last one reads and empties it.
 */
#include "platform/browser/BrowserScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace platform::scripts {

// Wraps the text in a one-element JSON array and strips the brackets, leaving a quoted, escaped
// string; a"b becomes "a\"b", quotes included.
QString literal(const QString& text)
{
    // Compact output puts nothing around the brackets, so the first and last byte are exactly "["
    // and "]".
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // "[" literal "]"
    return QString::fromUtf8(json.constData() + 1, json.size() - 2);
}

namespace {
QString boolLiteral(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

// Sets the design mode and the paragraph separator that editing uses.
const char* kApplyMode = R"JS(
function qyApplyMode(on) {
  document.designMode = on ? 'on' : 'off';
  if (on) { try { document.execCommand('defaultParagraphSeparator', false, 'p'); } catch (e) {} }
}
)JS";
} // namespace

// With sliceLength 262144 and 600000 characters of HTML, the loop stores slices [0, 262144) and
// [262144, 524288), then the last script carries the remaining 75712 characters and expects 2
// stored slices. HTML no longer than sliceLength yields a single script that reads no stored
// slices.
QStringList writePageInSlices(const QString& html, bool designMode, qsizetype sliceLength)
{
    QStringList scripts;
    qsizetype begin = 0;
    while (html.size() - begin > sliceLength) {
        qsizetype end = begin + sliceLength;
        // Moving end back one leaves a high surrogate and its low surrogate together in the next
        // slice.
        if (html.at(end - 1).isHighSurrogate())
            --end; // a character is never cut in two
        // The index is the number of scripts made so far, so slice k lands in qySlices[k]. Index 0
        // starts a fresh array, dropping slices left over from an earlier load. The multi-argument
        // arg() fills both places in one pass, so a "%1" inside the HTML is not replaced again.
        scripts << QStringLiteral("if (%1 === 0) window.qySlices = []; window.qySlices[%1] = %2; return true;")
                       .arg(QString::number(scripts.size()), literal(html.mid(begin, end - begin)));
        begin = end;
    }
    // The last script empties window.qySlices before checking, so a failed or repeated write never
    // reuses old slices. It throws unless exactly %3 string slices arrived, sets the design mode,
    // parses the joined text with its own tail, and adopts the parsed root in place of the current
    // document element.
    scripts << QString::fromLatin1(kApplyMode) + QStringLiteral(R"JS(
var slices = %3 ? window.qySlices : [];
window.qySlices = [];
if (!slices || slices.length !== %3) throw new Error('a slice of the page went missing');
for (var i = 0; i < slices.length; i++)
  if (typeof slices[i] !== 'string') throw new Error('a slice of the page went missing');
qyApplyMode(%2);
var parsed = new DOMParser().parseFromString(slices.join('') + %1, 'text/html');
var root = document.adoptNode(parsed.documentElement);
if (document.documentElement) document.replaceChild(root, document.documentElement);
else document.appendChild(root);
return true;
)JS").arg(literal(html.mid(begin)), boolLiteral(designMode), QString::number(scripts.size()));
    return scripts;
}

// The script returns the resulting document.designMode, 'on' or 'off'.
QString setDesignMode(bool on)
{
    return QString::fromLatin1(kApplyMode) + QStringLiteral("qyApplyMode(%1); return document.designMode;")
                                                 .arg(boolLiteral(on));
}

QString designMode()
{
    return QStringLiteral("return document.designMode === 'on';");
}

// Returns the document element's outerHTML when it is an HTML element, otherwise that of the first
// HTML element anywhere in the document, otherwise an empty string.
QString outerHtml()
{
    return QStringLiteral(R"JS(
var r = document.documentElement;
if (r && String(r.tagName).toUpperCase() === 'HTML') return r.outerHTML;
var all = document.getElementsByTagName('*');
for (var i = 0; i < all.length; i++)
  if (String(all[i].tagName).toUpperCase() === 'HTML') return all[i].outerHTML;
return '';
)JS");
}

QString bodyText()
{
    return QStringLiteral("var b = document.body; return b ? String(b.innerText) : '';");
}

QString selectionText()
{
    return QStringLiteral("var s = window.getSelection(); return s ? s.toString() : '';");
}

// A bare caret is a collapsed range, so it counts as no selection.
QString hasSelection()
{
    return QStringLiteral("var s = window.getSelection(); return !!(s && s.rangeCount && !s.isCollapsed);");
}

// Selects the contents of the BODY, or of the root element when there is no BODY; false only when
// the document has no element at all.
QString selectAll()
{
    return QStringLiteral(R"JS(
var root = document.body || document.documentElement;
if (!root) return false;
var s = window.getSelection();
var r = document.createRange();
r.selectNodeContents(root);
s.removeAllRanges();
s.addRange(r);
return true;
)JS");
}

QString clearSelection()
{
    return QStringLiteral("var s = window.getSelection(); if (s) s.removeAllRanges(); return true;");
}

// False, with the selection unchanged, when no element has the id.
QString selectElementContents(const QString& id)
{
    return QStringLiteral(R"JS(
var e = document.getElementById(%1);
if (!e) return false;
var r = document.createRange();
r.selectNodeContents(e);
var s = window.getSelection();
s.removeAllRanges();
s.addRange(r);
return true;
)JS").arg(literal(id));
}

namespace {
// Runs a command that styles the selection with the BODY's own inline style set aside: otherwise the engine
// makes room for the new value by moving the page's font or colour off the BODY onto every other line,
// which then no longer follows the page's style. A size is weighed against the size the text shows, so for
// fontSize the BODY's style stays in effect meanwhile through a style sheet, which the engine cannot edit
// (seeing 16 px, the engine makes size 3 by taking sizes away, which leaves a 12 px page's text as it was).
// With css, the engine writes the style as CSS on spans.
const char* kStyleCommand = R"JS(
function qyStyleCommand(name, value, css) {
  var b = document.body, kept = b ? b.getAttribute('style') : null, sheet = null;
  if (kept !== null) {
    if (String(name).toLowerCase() === 'fontsize') {
      sheet = new CSSStyleSheet();
      sheet.replaceSync('body{' + b.style.cssText + '}');
      document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
    }
    b.removeAttribute('style');
  }
  try {
    if (css) document.execCommand('styleWithCSS', false, true);
    return !!document.execCommand(name, false, value);
  } finally {
    if (css) document.execCommand('styleWithCSS', false, false);
    if (kept !== null) b.setAttribute('style', kept);
    if (sheet) document.adoptedStyleSheets = document.adoptedStyleSheets.filter(function (s) { return s !== sheet; });
  }
}
)JS";

// Case-insensitive, so "FONTSIZE" also goes through qyStyleCommand, which lower-cases the name for
// its own fontSize check.
bool stylesSelection(const QString& name)
{
    static const QStringList names{QStringLiteral("fontName"), QStringLiteral("fontSize"),
                                   QStringLiteral("foreColor"), QStringLiteral("backColor"),
                                   QStringLiteral("hiliteColor")};
    return names.contains(name, Qt::CaseInsensitive);
}
} // namespace

// Commands that style the selection are wrapped in qyStyleCommand without CSS; any other name goes
// straight to the engine. Both return the engine's result as a boolean.
QString execCommand(const QString& name, const QString& value)
{
    if (stylesSelection(name))
        return QString::fromLatin1(kStyleCommand)
            + QStringLiteral("return qyStyleCommand(%1, %2, false);").arg(literal(name), literal(value));
    return QStringLiteral("return !!document.execCommand(%1, false, %2);").arg(literal(name), literal(value));
}

// Step 7 written as CSS gives spans with font-size xxx-large; every such element meeting the range
// then gets the size asked for, so 14 turns them into font-size 14px. False when the selection is
// missing or collapsed, or the page has no BODY.
QString setFontPixelSize(int pixels)
{
    // The engine sizes only in its seven legacy steps: the selection is sized by the largest step as CSS
    // (on spans, or on an element that already holds just the selection), then those take the size asked for.
    return QString::fromLatin1(kStyleCommand) + QStringLiteral(R"JS(
var s = window.getSelection();
if (!s || !s.rangeCount || s.getRangeAt(0).collapsed || !document.body) return false;
if (!qyStyleCommand('fontSize', '7', true)) return false;
var r = s.getRangeAt(0);
var styled = document.body.querySelectorAll('[style]');
for (var i = 0; i < styled.length; i++)
  if (styled[i].style.fontSize === 'xxx-large' && r.intersectsNode(styled[i])) styled[i].style.fontSize = '%1px';
return true;
)JS").arg(pixels);
}

// For a caret the engine's own value is returned, 0 when it is not a number. For a range, each
// text node it meets, cut to the part inside the range, is skipped when only whitespace or touched
// only at an edge; the computed size of its parent is mapped to the nearest step, 15 px giving
// step 3 (16 px is 1 away). On a tie the lower step wins: 17 px gives 3. Two different steps, or
// no text at all, give 0.
QString queryFontSize()
{
    return QStringLiteral(R"JS(
function legacy(px) {
  var t = [0, 10, 13, 16, 18, 24, 32, 48], best = 1, d = 1e9;
  for (var i = 1; i <= 7; i++) { var x = Math.abs(t[i] - px); if (x < d) { d = x; best = i; } }
  return best;
}
var s = window.getSelection();
if (!s || !s.rangeCount) return 0;
var r = s.getRangeAt(0);
if (r.collapsed) { var v = parseInt(document.queryCommandValue('fontSize'), 10); return isNaN(v) ? 0 : v; }
var root = r.commonAncestorContainer;
var found = 0;
function look(n) {
  if (n === r.startContainer && r.startOffset >= n.length) return true;
  if (n === r.endContainer && r.endOffset === 0) return true;
  var text = n.data;
  if (n === r.endContainer) text = text.substring(0, r.endOffset);
  if (n === r.startContainer) text = text.substring(r.startOffset);
  if (!/\S/.test(text)) return true;
  var el = n.parentNode;
  var size = legacy(parseFloat(window.getComputedStyle(el).fontSize));
  if (found && size !== found) return false;
  found = size;
  return true;
}
if (root.nodeType === 3) { look(root); return found; }
var w = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
for (var n = w.nextNode(); n; n = w.nextNode()) {
  if (!r.intersectsNode(n)) continue;
  if (!look(n)) return 0;
}
return found;
)JS");
}

// Returns the first family named by the engine with its quotes removed, the colour as #rrggbb from
// the first three numbers of the engine's value (rgb(255, 0, 10) gives #ff000a, or an empty string
// when fewer than three numbers), and the computed pixel size of the element at the start of the
// selection, or of the BODY.
QString selectionFont()
{
    return QStringLiteral(R"JS(
var family = String(document.queryCommandValue('fontName') || '').split(',')[0].trim().replace(/^["']+|["']+$/g, '');
var rgb = String(document.queryCommandValue('foreColor') || '').match(/\d+/g);
var color = '';
if (rgb && rgb.length >= 3)
  color = '#' + rgb.slice(0, 3).map(function (v) { return ('0' + Math.min(255, +v).toString(16)).slice(-2); }).join('');
var s = window.getSelection();
var el = null;
if (s && s.rangeCount) {
  var r = s.getRangeAt(0), n = r.startContainer;
  if (n.nodeType === 1 && r.startOffset < n.childNodes.length) n = n.childNodes[r.startOffset];
  el = n.nodeType === 1 ? n : n.parentNode;
}
if (!el || el.nodeType !== 1) el = document.body;
var px = el ? parseFloat(window.getComputedStyle(el).fontSize) : 0;
return {family: family, color: color, px: isNaN(px) ? 0 : px};
)JS");
}

// With no range the caret is first put at the end of the BODY. When the caret then sits in no
// block below the BODY, formatBlock wraps its line in a P. False when there is no BODY or still no
// block, in which case the paragraph stays without an id.
QString insertParagraphWithId(const QString& id)
{
    return QStringLiteral(R"JS(
var blocks = /^(P|DIV|LI|H[1-6]|BLOCKQUOTE|PRE|TD|TH|DD|DT|ADDRESS|CENTER)$/;
function caretBlock() {
  var s = window.getSelection();
  if (!s || !s.rangeCount) return null;
  var n = s.getRangeAt(0).startContainer;
  if (n.nodeType !== 1) n = n.parentNode;
  while (n && n !== document.body && !(n.tagName && blocks.test(n.tagName.toUpperCase()))) n = n.parentNode;
  return n === document.body ? null : n;
}
var s = window.getSelection();
if (!document.body || !s) return false;
if (!s.rangeCount) {
  var c = document.createRange();
  c.selectNodeContents(document.body);
  c.collapse(false);
  s.addRange(c);
}
document.execCommand('insertParagraph', false, '');
var b = caretBlock();
if (!b) { document.execCommand('formatBlock', false, 'p'); b = caretBlock(); }
if (!b) return false;
b.id = %1;
return true;
)JS").arg(literal(id));
}

QString elementExists(const QString& id)
{
    return QStringLiteral("return !!document.getElementById(%1);").arg(literal(id));
}

// The HTML goes in as the element's first children; false when no element has the id.
QString insertHtmlAtElementStart(const QString& id, const QString& html)
{
    return QStringLiteral(R"JS(
var e = document.getElementById(%1);
if (!e) return false;
e.insertAdjacentHTML('afterbegin', %2);
return true;
)JS").arg(literal(id), literal(html));
}

QString bodyInlineStyle()
{
    return QStringLiteral("var b = document.body; return b ? String(b.style.cssText) : '';");
}

QString bodyStyleProperty(const QString& cssName)
{
    return QStringLiteral("var b = document.body; return b ? String(b.style.getPropertyValue(%1)) : '';")
        .arg(literal(cssName));
}

// Each pair becomes a two-element array literal; the trailing comma after the last is allowed in
// JavaScript. A bare number gets px, so "12" and " 1.5 " become "12px" and "1.5px" while "12pt"
// stays. Pairs apply in list order, so a repeated name ends with its last value.
QString setBodyStyleProperties(const QList<QPair<QString, QString>>& nameValues)
{
    QString list;
    for (const auto& [name, value] : nameValues)
        list += QStringLiteral("[%1, %2],").arg(literal(name), literal(value));
    return QStringLiteral(R"JS(
var b = document.body;
if (!b) return false;
var props = [%1];
for (var i = 0; i < props.length; i++) {
  var v = props[i][1];
  if (/^\s*-?\d+(\.\d+)?\s*$/.test(v)) v = v.trim() + 'px';
  b.style.setProperty(props[i][0], v);
}
return true;
)JS").arg(list);
}

// An empty name scrolls to the top. Otherwise the element with that id is used, else the first A
// element with that name; "top" in any case with no match scrolls to the top, and any other
// unmatched name returns false without scrolling.
QString scrollToPlace(const QString& name)
{
    return QStringLiteral(R"JS(
var name = %1, place = null;
if (name !== '') {
  place = document.getElementById(name);
  for (var named = document.getElementsByName(name), i = 0; !place && i < named.length; i++)
    if (named[i].tagName.toUpperCase() === 'A') place = named[i];
  if (!place && name.toLowerCase() !== 'top') return false;
}
if (place) place.scrollIntoView(); else window.scrollTo(0, 0);
return true;
)JS").arg(literal(name));
}

} // namespace platform::scripts
