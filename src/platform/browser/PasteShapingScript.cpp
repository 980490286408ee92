#include "platform/browser/PasteShapingScript.h"

#include "platform/browser/BrowserScripts.h"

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

// The latest copy the program made and the look of the page it came from.
var copied = null;
function remember(html, look) { copied = {html: html, look: look}; }
function fragment(html) {
  var s = /<!--\s*StartFragment\s*-->/i.exec(html), e = /<!--\s*EndFragment\s*-->/i.exec(html);
  return s && e && e.index >= s.index + s[0].length ? html.substring(s.index + s[0].length, e.index) : null;
}
// The look of the page that the HTML was copied from, when it is the program's latest copy; else null.
function lookOf(html) {
  if (!copied || !html) return null;
  return html === copied.html || html === fragment(copied.html) ? copied.look : null;
}

// Drops from the element's inline style what only repeats the source page's look and what the place
// shows anyway; the rest is the copy's own formatting.
function clean(el, from) {
  var st = el.style, names = [], was = el.getAttribute('style'), count = st.length;
  for (var i = 0; i < st.length; i++) names.push(st[i]);
  if (from) names = names.filter(function (p) {
    var v = st.getPropertyValue(p);
    if ((from.hasOwnProperty(p) && from[p] === v) || (v === 'initial' && computed.indexOf(p) >= 0)) {
      st.removeProperty(p);
      return false;
    }
    return true;
  });
  if (names.length) {
    var cs = getComputedStyle(el), kept = names.map(function (p) {
      return [p, st.getPropertyValue(p), st.getPropertyPriority(p), cs.getPropertyValue(p)];
    });
    for (var j = 0; j < names.length; j++) st.removeProperty(names[j]);
    var shownBack = null;
    kept.forEach(function (k) {
      var shown = k[0] === 'background-color' ? (shownBack || (shownBack = background(el.parentNode)))
                                               : cs.getPropertyValue(k[0]);
      if (k[0] === 'background-color' ? (!clear(k[3]) && k[3] !== shown) : k[3] !== shown)
        st.setProperty(k[0], k[1], k[2]);
    });
  }
  if (!st.length) el.removeAttribute('style');
  else if (st.length === count) el.setAttribute('style', was); // all its own: as it was written
}

function unwrap(el) {
  var p = el.parentNode;
  while (el.firstChild) p.insertBefore(el.firstChild, el);
  p.removeChild(el);
}

// Shapes the nodes first..last just pasted: styles cleaned top down (an inner element is judged in the
// place its cleaned parent gives it), spans left without attributes taken away, the copy's mark of a
// paragraph end made a line break (or dropped beside a block). The nodes at the ends afterwards, or null
// when nothing is left.
function settle(first, last, from) {
  var parent = first.parentNode, before = first.previousSibling, after = last.nextSibling, top = [];
  for (var n = first; n; n = n.nextSibling) { top.push(n); if (n === last) break; }
  var styled = [], spans = [];
  top.forEach(function (t) {
    if (t.nodeType !== 1) return;
    if (t.hasAttribute('style')) styled.push(t);
    styled.push.apply(styled, t.querySelectorAll('[style]'));
  });
  styled.forEach(function (el) { clean(el, from); });
  top.forEach(function (t, i) {
    if (t.nodeType !== 1) return;
    if (t.nodeName === 'SPAN') spans.push(t);
    spans.push.apply(spans, t.querySelectorAll('span'));
    if (t.nodeName === 'BR' && t.classList.contains('Apple-interchange-newline')) {
      var beside = i === top.length - 1 ? top[i - 1] : top[i + 1];
      if (!beside || (beside.nodeType === 1 && blockTag.test(beside.nodeName))) t.parentNode.removeChild(t);
      else t.removeAttribute('class');
    }
  });
  for (var s = spans.length - 1; s >= 0; s--) if (!spans[s].attributes.length && spans[s].parentNode) unwrap(spans[s]);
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

return {look: look, remember: remember, lookOf: lookOf, settle: settle, join: join, tabs: tabs};
})();
)JS";

} // namespace

QString pasteShaping() { return QString::fromUtf8(kShaping); }

QString pageLook()
{
    return QString::fromUtf8(kShaping)
           + QStringLiteral("var l = qyShape.look(); return l ? JSON.stringify(l) : null;");
}

QString rememberCopy(const QString& html, const QString& lookJson)
{
    return QString::fromUtf8(kShaping)
           + QStringLiteral("qyShape.remember(%1, JSON.parse(%2));\n").arg(literal(html), literal(lookJson));
}

} // namespace platform::scripts
