/*
 * Builds the JavaScript that gives pasted HTML the shape the engine's own paste gives it, and the
 * statements that tell a page which copy the program made last. Each of the three functions puts
 * the same script text first, which defines window.qyShape only in a script world that lacks it,
 * so later calls keep the first definition and the copy it remembers. rememberCopy fingerprints
 * the clipboard HTML and its marked fragment in C++ with the same hash the script computes, then
 * hands those prints and a look from pageLook to qyShape.remember. A later paste asks
 * qyShape.lookOf with the HTML it received, and only an exact print match yields that look for
 * prepare to strip.
 */
#include "platform/browser/PasteShapingScript.h"

#include "platform/browser/BrowserScripts.h"

#include <QRegularExpression>
#include <QStringList>

namespace platform::scripts {

namespace {

// window.qyShape, defined once per script world.
const char* kShaping = R"JS(
if (!window.qyShape) window.qyShape = (function () {
'use strict';
// What the engine's copy gives the elements it copies from the computed style where it copied.
var computed = ['color', 'font-family', 'font-size', 'font-style', 'font-variant-ligatures', 'font-variant-caps',
  'font-variant-numeric', 'font-variant-east-asian', 'font-weight', 'font-stretch', 'letter-spacing',
  'line-height', 'orphans', 'text-align', 'text-indent', 'text-transform', 'white-space', 'widows',
  'word-spacing', '-webkit-text-stroke-width', '-webkit-text-stroke-color', '-webkit-text-fill-color',
  'text-shadow', 'text-decoration-line', 'text-decoration-thickness', 'text-decoration-style',
  'text-decoration-color'];
var blockTag = /^(ADDRESS|ARTICLE|ASIDE|BLOCKQUOTE|CENTER|DIV|DL|FIELDSET|FIGURE|FOOTER|FORM|HEADER|HR|LI|MAIN|NAV|OL|P|PRE|SECTION|TABLE|UL|H[1-6])$/;
var item = 'li,dt,dd,td,th,caption';

function clear(c) { return !c || c === 'transparent' || /^rgba\(.*,\s*0\)$/.test(c); }
// The background the element shows: its own or the first of its ancestors'; the canvas is white.
function background(el) {
  for (; el && el.nodeType === 1; el = el.parentNode) {
    var c = getComputedStyle(el).backgroundColor;
    if (!clear(c)) return c;
  }
  return 'rgb(255, 255, 255)';
}

// The look of the page: what its body gives text that has no formatting of its own.
function look() {
  var b = document.body;
  if (!b) return null;
  var c = getComputedStyle(b), out = {};
  for (var i = 0; i < computed.length; i++) out[computed[i]] = c.getPropertyValue(computed[i]);
  out['background-color'] = background(b);
  return out;
}

// The latest copy the program made, as the fingerprints of its HTML (and of its marked fragment), and the
// look of the page it came from.
var copied = null;
function remember(prints, look) { copied = {prints: prints, look: look}; }
function fingerprint(t) {
  var x = 0x811c9dc5;
  for (var i = 0; i < t.length; i++) x = Math.imul(x ^ t.charCodeAt(i), 16777619);
  return t.length + ':' + (x >>> 0);
}
// The look of the page that the HTML was copied from, when it is the program's latest copy; else null.
function lookOf(html) {
  return copied && html && copied.prints.indexOf(fingerprint(html)) >= 0 ? copied.look : null;
}

// [property, value, priority] as the text of a style attribute.
function declarations(list) {
  return list.map(function (d) { return d[0] + ': ' + d[1] + (d[2] ? ' !' + d[2] : '') + ';'; }).join(' ');
}
function unwrap(el) {
  var p = el.parentNode;
  while (el.firstChild) p.insertBefore(el.firstChild, el);
  p.removeChild(el);
}
function unwrapBareSpans(root) {
  var spans = root.querySelectorAll('span');
  for (var i = spans.length - 1; i >= 0; i--) if (!spans[i].attributes.length && spans[i].parentNode) unwrap(spans[i]);
}

// Before the fragment goes in: what only repeats the look of the copy's source page (`from`, null when
// unknown) comes off the inline styles of its top elements (the only ones the copy gives computed values;
// those inside carry their own), the copy's mark of a paragraph end becomes a line break (or goes beside
// a block), and spans left without attributes go.
function prepare(f, from) {
  if (from) {
    var styled = [];
    for (var c = f.firstElementChild; c; c = c.nextElementSibling) if (c.hasAttribute('style')) styled.push(c);
    for (var i = 0; i < styled.length; i++) {
      var st = styled[i].style, kept = [];
      for (var j = 0; j < st.length; j++) {
        var p = st[j], v = st.getPropertyValue(p);
        if ((from.hasOwnProperty(p) && from[p] === v) || (v === 'initial' && computed.indexOf(p) >= 0)) continue;
        kept.push([p, v, st.getPropertyPriority(p)]);
      }
      if (kept.length === st.length) continue;
      if (kept.length) styled[i].setAttribute('style', declarations(kept));
      else styled[i].removeAttribute('style');
    }
  }
  var top = f.childNodes;
  for (var k = top.length - 1; k >= 0; k--) {
    var t = top[k];
    if (t.nodeName !== 'BR' || !t.classList.contains('Apple-interchange-newline')) continue;
    var beside = k === top.length - 1 ? top[k - 1] : top[k + 1];
    if (!beside || (beside.nodeType === 1 && blockTag.test(beside.nodeName))) f.removeChild(t);
    else t.removeAttribute('class');
  }
  unwrapBareSpans(f);
}

// After the nodes first..last went in: what their inline styles set to what the place shows anyway comes
// off; an element is judged in the place its ancestors give it, so the styles go level by level from the
// top. The nodes at the ends afterwards, or null when nothing is left.
function settle(first, last) {
  var parent = first.parentNode, before = first.previousSibling, after = last.nextSibling, top = [];
  for (var n = first; n; n = n.nextSibling) { top.push(n); if (n === last) break; }
  var styled = [];
  top.forEach(function (t) {
    if (t.nodeType !== 1) return;
    if (t.hasAttribute('style')) styled.push(t);
    styled.push.apply(styled, t.querySelectorAll('[style]'));
  });
  var levels = [], seen = new Set(styled);
  styled.forEach(function (el) {
    var depth = 0;
    for (var up = el.parentNode; up && up !== parent; up = up.parentNode) if (seen.has(up)) depth++;
    (levels[depth] = levels[depth] || []).push(el);
  });
  levels.forEach(function (level) {
    // As written, with what each shows; without; then back what shows otherwise without it.
    var plans = level.map(function (el) {
      var st = el.style, cs = getComputedStyle(el), decl = [];
      for (var i = 0; i < st.length; i++) {
        var p = st[i];
        decl.push([p, st.getPropertyValue(p), st.getPropertyPriority(p), cs.getPropertyValue(p)]);
      }
      return {el: el, was: el.getAttribute('style'), decl: decl};
    });
    plans.forEach(function (plan) { plan.el.removeAttribute('style'); });
    plans.forEach(function (plan) {
      var cs = getComputedStyle(plan.el), back = null;
      plan.kept = plan.decl.filter(function (d) {
        if (d[0] !== 'background-color') return d[3] !== cs.getPropertyValue(d[0]);
        return !clear(d[3]) && d[3] !== (back || (back = background(plan.el.parentNode)));
      });
    });
    plans.forEach(function (plan) {
      if (plan.kept.length === plan.decl.length) plan.el.setAttribute('style', plan.was);
      else if (plan.kept.length) plan.el.setAttribute('style', declarations(plan.kept));
    });
  });
  top.forEach(function (t) {
    if (t.nodeType !== 1) return;
    unwrapBareSpans(t);
    if (t.nodeName === 'SPAN' && !t.attributes.length && t.parentNode) unwrap(t);
  });
  var a = before ? before.nextSibling : parent.firstChild, b = after ? after.previousSibling : parent.lastChild;
  return a && a !== after ? [a, b] : null;
}

// The block that holds the node (the body when no other does).
function blockOf(n) {
  for (n = n.nodeType === 1 ? n : n.parentNode; n && n !== document.body; n = n.parentNode) {
    var d = getComputedStyle(n).display;
    if (!/^inline/.test(d) && d !== 'contents') return n;
  }
  return document.body;
}

// After a selection over blocks was taken out (the range collapsed where it began; `end` the node where
// it ended), what is left of the block where it ended goes on the line where it began, and that block,
// now empty, goes with the blocks around it it leaves empty. List items and table cells stay apart.
function join(range, end) {
  if (!end.isConnected || !document.body) return;
  var a = blockOf(range.startContainer), b = blockOf(end);
  if (a === b || b.contains(a) || b === document.body) return;
  var ia = a.closest ? a.closest(item) : null, ib = b.closest(item);
  if (ia !== ib) return;
  var at = null;
  if (a.contains(b)) for (at = b; at.parentNode !== a;) at = at.parentNode;
  var moved = document.createDocumentFragment();
  while (b.firstChild) moved.appendChild(b.firstChild);
  a.insertBefore(moved, at);
  for (var n = b, up; n && n !== document.body && !n.contains(a) && !n.firstChild; n = up) {
    up = n.parentNode;
    up.removeChild(n);
  }
}

// Plain text's tabs as the page shows a typed one.
function tabs(html) {
  return html.replace(/\t+/g, function (t) { return '<span style="white-space:pre">' + t + '</span>'; });
}

return {look: look, remember: remember, lookOf: lookOf, prepare: prepare, settle: settle, join: join, tabs: tabs};
})();
)JS";

// The fingerprint the script gives a text: its length and the FNV-1a hash of its UTF-16 units.
QString fingerprint(QStringView text)
{
    // Each UTF-16 unit is XORed in and then multiplied, wrapping modulo 2^32 as quint32 does; the
    // script gets the same unsigned value from Math.imul followed by >>> 0, so equal texts give
    // equal prints on both sides.
    quint32 x = 0x811c9dc5u;
    // A QStringView yields UTF-16 units, so a character outside the basic plane adds two
    // surrogates here, just as charCodeAt gives two in the script.
    for (const QChar c : text)
        x = (x ^ c.unicode()) * 16777619u;
    // Already a quoted script string of digits and a colon, so it needs no escaping to join the
    // array given to remember. Two texts only share a print if both their length and their hash
    // agree; an empty text gives length 0 and the untouched basis.
    return QStringLiteral("'%1:%2'").arg(text.size()).arg(x);
}

} // namespace

// Only the definition. prepare strips, on the fragment's top elements, each declaration equal to
// the source page's look or set to initial for a listed property. It keeps a BR of the
// interchange-newline class as a plain break, but drops it at an edge or beside a block. settle
// then groups the styled elements by how many styled ancestors they have among what went in. Level
// by level from the top, it removes a level's styles at once and keeps only declarations whose
// computed value then differs. A background is compared with the first non-clear background above
// instead.
QString pasteShaping() { return QString::fromUtf8(kShaping); }

// Meant to run in the page a copy is taken from; its JSON result is what rememberCopy expects as
// lookJson.
QString pageLook()
{
    // The look holds the body's computed value of every listed property and the background it
    // shows, which is white when the body and all its ancestors are clear; with no body it is
    // null.
    return QString::fromUtf8(kShaping)
           + QStringLiteral("var l = qyShape.look(); return l ? JSON.stringify(l) : null;");
}

QString rememberCopy(const QString& html, const QString& lookJson)
{
    // The whole HTML is always printed, so a paste handed the clipboard HTML unchanged is
    // recognised too.
    QStringList prints {fingerprint(html)};
    // Case-insensitive and tolerant of blanks inside the comment, as the range script's
    // clipboardHtml matches them, so both sides cut the same fragment; static, so each pattern is
    // compiled once.
    static const QRegularExpression start(QStringLiteral("<!--\\s*StartFragment\\s*-->"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression end(QStringLiteral("<!--\\s*EndFragment\\s*-->"),
                                        QRegularExpression::CaseInsensitiveOption);
    // Only the first marker of each kind counts, and the fragment only when the end marker starts
    // at or after the start marker's end. For example,
    // "<!--StartFragment--><b>x</b><!--EndFragment-->" gives a print of the whole text and one of
    // "<b>x</b>", length 8, which is what clipboardHtml passes on to the paste. Adjacent markers
    // give a print of length 0.
    const QRegularExpressionMatch s = start.match(html), e = end.match(html);
    if (s.hasMatch() && e.hasMatch() && e.capturedStart() >= s.capturedEnd())
        prints << fingerprint(QStringView(html).sliced(s.capturedEnd(), e.capturedStart() - s.capturedEnd()));
    // Each call replaces the single remembered copy. A lookJson of "null" stores a null look, so
    // lookOf gives null and prepare strips nothing from that copy's paste.
    return QString::fromUtf8(kShaping)
           + QStringLiteral("qyShape.remember([%1], JSON.parse(%2));\n")
                 .arg(prints.join(QLatin1Char(',')), literal(lookJson));
}

} // namespace platform::scripts
