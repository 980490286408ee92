/*
 * Builds the JavaScript with which the note page finds, replaces and pastes text and keeps its own
 * undo history. Every function puts the paste shaping script and the text range script first,
 * which define window.qyShape and window.qyRange once per script world, and then adds a short body
 * that calls qyRange. Paste and replace go through paste(), which deletes the range, puts the HTML
 * at its start and, for a paste, lets qyShape shape it. Each runs inside edit(), so a
 * MutationObserver's records of the change become one undo step. rangeEvents routes the engine's
 * paste, drops, undo keys and input events into the same functions and history.
 */
#include "platform/browser/TextRangeScripts.h"

#include "platform/browser/BrowserScripts.h"
#include "platform/browser/PasteShapingScript.h"

namespace platform::scripts {

namespace {

// window.qyRange, defined once per script world.
const char* kTextRange = R"JS(
if (!window.qyRange) window.qyRange = (function () {
'use strict';
var skipped = /^(SCRIPT|STYLE|TITLE|NOSCRIPT|TEMPLATE)$/;
var objects = /^(BR|IMG|INPUT|SELECT|TEXTAREA|BUTTON|OBJECT|EMBED|IFRAME|VIDEO|AUDIO|CANVAS|SVG|MATH|HR)$/;
var blanks = /[ \t\n\r\f]+/g;
// Start tags that end an open paragraph when the page is read again.
var endsParagraph = /^(ADDRESS|ARTICLE|ASIDE|BLOCKQUOTE|CENTER|DETAILS|DIALOG|DIR|DIV|DL|FIELDSET|FIGCAPTION|FIGURE|FOOTER|FORM|HEADER|HGROUP|HR|LISTING|MAIN|MENU|NAV|OL|P|PRE|SECTION|SUMMARY|UL|XMP|H[1-6])$/;
var endsParagraphList = 'address,article,aside,blockquote,center,details,dialog,dir,div,dl,fieldset,figcaption,' +
  'figure,footer,form,header,hgroup,hr,listing,main,menu,nav,ol,p,pre,section,summary,ul,xmp,h1,h2,h3,h4,h5,h6';
var mayEndParagraph = new RegExp('<(' + endsParagraphList.replace(/,/g, '|') + ')[\\s>/]', 'i');
var shown = 'img,hr,input,select,textarea,button,object,embed,iframe,video,audio,canvas,svg,table';

// Lower case that keeps every position; a no-break space is a blank as shown.
function fold(str) {
  var out = '';
  for (var i = 0; i < str.length; i++) {
    var c = str[i], l = c === '\u00a0' ? ' ' : c.toLowerCase();
    out += l.length === 1 ? l : c;
  }
  return out;
}

// The body's text as the page shows it, cut into lines: a line break, the edge of a block and an
// embedded object end a line. Within a line, white space collapses as rendered (one blank for a run,
// none at the line's ends) unless the element keeps it. Each line maps its text onto the page in
// segments {n: text node, a, b: its offsets, s: offset in the line, blank: one blank for the run a..b}.
function lines(root) {
  var looks = new Map();
  function look(el) {
    var l = looks.get(el);
    if (!l) { var c = getComputedStyle(el); l = {display: c.display, space: c.whiteSpace}; looks.set(el, l); }
    return l;
  }
  function isBlock(el) { var d = look(el).display; return d !== 'inline' && d !== 'contents' && d !== 'none'; }
  var out = [], line = null, afterBlank = true;
  function cut(edge) {
    if (line && edge && line.segs[line.segs.length - 1].blank) {
      line.segs.pop();
      line.text = line.text.slice(0, -1);
    }
    line = null;
    afterBlank = edge;
  }
  function put(str, n, a, b, blank) {
    if (!line) { line = {text: '', segs: []}; out.push(line); }
    line.segs.push({n: n, a: a, b: b, s: line.text.length, blank: blank});
    line.text += str;
  }
  function collapsing(n, from, to) {
    var d = n.data, pos = from, m;
    blanks.lastIndex = from;
    while (pos < to && (m = blanks.exec(d)) && m.index < to) {
      if (m.index > pos) { put(d.substring(pos, m.index), n, pos, m.index, false); afterBlank = false; }
      var end = Math.min(m.index + m[0].length, to);
      if (!afterBlank) { put(' ', n, m.index, end, true); afterBlank = true; }
      pos = end;
    }
    if (pos < to) { put(d.substring(pos, to), n, pos, to, false); afterBlank = false; }
  }
  function text(n) {
    var d = n.data, space = look(n.parentNode).space;
    var keep = space === 'pre' || space === 'pre-wrap' || space === 'break-spaces';
    var breaks = keep || space === 'pre-line';
    for (var from = 0; from < d.length;) {
      var nl = breaks ? d.indexOf('\n', from) : -1, to = nl < 0 ? d.length : nl;
      if (to > from) {
        if (keep) { put(d.substring(from, to), n, from, to, false); afterBlank = false; }
        else collapsing(n, from, to);
      }
      if (nl < 0) break;
      cut(true);
      from = nl + 1;
    }
  }
  function after(n) {
    for (; n && n !== root; n = n.parentNode) {
      if (n.nodeType === 1 && isBlock(n)) cut(true);
      if (n.nextSibling) return n.nextSibling;
    }
    return null;
  }
  for (var n = root.firstChild; n;) {
    if (n.nodeType === 3) { text(n); n = after(n); continue; }
    if (n.nodeType !== 1) { n = after(n); continue; }
    var tag = n.nodeName.toUpperCase();
    if (skipped.test(tag) || look(n).display === 'none') { n = after(n); continue; }
    if (objects.test(tag)) { cut(tag === 'BR' || isBlock(n)); n = after(n); continue; }
    if (isBlock(n)) cut(true);
    n = n.firstChild || after(n);
  }
  return out;
}

function segAt(l, pos) {
  var segs = l.segs, lo = 0, hi = segs.length - 1;
  while (lo < hi) { var mid = (lo + hi + 1) >> 1; if (segs[mid].s <= pos) lo = mid; else hi = mid - 1; }
  return segs[lo];
}

// The matches of the text, each as [start node, offset, end node, offset]: the first, or all.
function find(needle, all) {
  var root = document.body, hits = [];
  if (needle === '' || !root) return hits;
  var pat = fold(needle), ls = lines(root);
  for (var i = 0; i < ls.length && (all || !hits.length); i++) {
    var hay = fold(ls[i].text);
    for (var at = hay.indexOf(pat); at >= 0; at = hay.indexOf(pat, at + pat.length)) {
      var s = segAt(ls[i], at), e = segAt(ls[i], at + pat.length - 1);
      hits.push([s.n, s.blank ? s.a : s.a + at - s.s, e.n, e.blank ? e.b : e.a + at + pat.length - e.s]);
      if (!all) break;
    }
  }
  return hits;
}

function blank(el) {
  return !el.textContent.replace(/[ \t\n\r\f]/g, '') && !el.querySelector(shown) && el.querySelectorAll('br').length <= 1;
}

function endsOpenParagraph(n) {
  return n.nodeType === 1 && (endsParagraph.test(n.nodeName.toUpperCase()) || !!n.querySelector(endsParagraphList));
}

// Moves `n` and whatever follows it inside `top` into copies of the elements around it (without their
// ids), each placed behind its original; the copy of `top` comes back. Nodes move only between elements
// on the page, so that the page's history records every move and a redo puts back what the copies held.
function splitOff(n, top) {
  var copy = null;
  for (var cur = n, first = true, parent; cur !== top; cur = parent, first = false) {
    parent = cur.parentNode;
    var c = parent.cloneNode(false);
    c.removeAttribute('id');
    parent.parentNode.insertBefore(c, parent.nextSibling);
    for (var m = first ? cur : cur.nextSibling, next; m; m = next) { next = m.nextSibling; c.appendChild(m); }
    copy = c;
  }
  return copy;
}

// Blocks pasted inside a paragraph: the paragraph is split around them (each half keeps its formatting,
// the blocks the inline formatting they were pasted in), so that the page reads back as it shows.
function lift(first, last) {
  var par = first.parentNode, p = par;
  while (p && p !== document.body && p.nodeName.toUpperCase() !== 'P') p = p.parentNode;
  if (!p || p === document.body) return;
  var from = null, to = null;
  for (var n = first; n; n = n.nextSibling) {
    if (endsOpenParagraph(n)) { if (!from) from = n; to = n; }
    if (n === last) break;
  }
  if (!from) return;
  var host = p.parentNode, mark = document.createTextNode('');
  to.parentNode.insertBefore(mark, to.nextSibling);
  var rest = splitOff(mark, p), mid = splitOff(from, p);
  mark.parentNode.removeChild(mark);
  while (mid.firstChild) host.insertBefore(mid.firstChild, mid);
  host.removeChild(mid);
  if (blank(rest)) host.removeChild(rest);
  if (blank(p)) host.removeChild(p);
}

// Puts the fragment at the range's start. Into a text node without splitting it: at a split the engine works
// out the offset of every live range the page holds, a walk over the siblings before each, which on a page
// of one block with thousands of lines is paid for every replacement of a Replace all.
function insertAt(range, f) {
  var t = range.startContainer, at = range.startOffset, parent = t.parentNode;
  if (t.nodeType !== 3 || !parent) { range.insertNode(f); return; }
  if (at === 0) { parent.insertBefore(f, t); return; }
  var next = t.nextSibling;
  if (at < t.length) {
    next = parent.insertBefore(document.createTextNode(t.data.substring(at)), next);
    t.deleteData(at, t.length - at);
  }
  parent.insertBefore(f, next);
}

// Replaces exactly the range's extent with the fragment, where the range starts: inside the elements
// around that point. The range ends collapsed behind what went in. A paste (`shaped`) joins the blocks
// the range spans and takes the shape the engine's paste gives (qyShape).
function paste(range, html, shaped) {
  var blocks = mayEndParagraph.test(html);
  var sc = range.startContainer, so = range.startOffset, ec = range.endContainer;
  if (!range.collapsed) {
    range.deleteContents();
    if (sc.isConnected) range.setStart(sc, Math.min(so, sc.nodeType === 3 ? sc.length : sc.childNodes.length));
    range.collapse(true);
    if (shaped) qyShape.join(range, ec);
  }
  if (html === '') return;
  var f = range.createContextualFragment(html);
  if (shaped) qyShape.prepare(f, qyShape.lookOf(html));
  var first = f.firstChild, last = f.lastChild;
  if (!first) return;
  insertAt(range, f);
  if (shaped) {
    var ends = qyShape.settle(first, last);
    if (!ends) return;
    first = ends[0];
    last = ends[1];
  }
  if (blocks) lift(first, last);
  range.setStartAfter(last);
  range.collapse(true);
}

// --- one history of the page's changes ---
// Every change of the page is recorded node by node: the engine's (typing, its commands, its cut and drop)
// from its input event, the program's as one step per call. Undo and redo replay the records in order, so
// each gives back exactly the page as it was before or after its step, whoever made it and whatever came
// before; the engine's own undo list is never used. Consecutive typing at the caret it left is one step, as
// the engine makes it; any other step, undo, redo or a move of the caret ends the run.
var typing = new RegExp('^(insertText|insertCompositionText|insertFromComposition|deleteCompositionText|' +
  'insertReplacementText|insertLineBreak|insertParagraph|delete(Content|Word|SoftLine|HardLine)(Backward|Forward))$');
var watched = {subtree: true, childList: true, characterData: true, characterDataOldValue: true,
               attributes: true, attributeOldValue: true};
var kSteps = 200;
function history() {
  var h = window.qyHistory;
  if (!h || h.doc !== document) {
    if (h) h.watch.disconnect();
    h = window.qyHistory = {doc: document, body: null, undo: [], redo: [], pending: [], open: null, busy: 0,
                            before: null, type: '', caret: null};
    h.watch = new MutationObserver(function (recs) { Array.prototype.push.apply(h.pending, recs); });
    h.watch.observe(document, watched);
  }
  if (h.body !== document.body) { // a page written anew: its own history
    h.body = document.body;
    h.undo = []; h.redo = []; h.open = null; h.before = null; h.caret = null;
    taken(h);
  }
  return h;
}
// The changes recorded and not yet taken into a step.
function taken(h) {
  var recs = h.pending.concat(h.watch.takeRecords());
  h.pending = [];
  return recs;
}
// The selection as [anchor, offset, focus, offset] (a range object of the selection's would stay a live
// range of the page).
function points() {
  var s = getSelection();
  if (!s || !s.rangeCount) return null;
  return [s.anchorNode, s.anchorOffset, s.focusNode, s.focusOffset];
}
function samePoints(p, q) {
  return !!p && !!q && p[0] === q[0] && p[1] === q[1] && p[2] === q[2] && p[3] === q[3];
}
function select(p) {
  var s = getSelection();
  if (!s || !p || !p[0].isConnected || !p[2].isConnected) return;
  try { s.setBaseAndExtent(p[0], p[1], p[2], p[3]); } catch (e) {}
}
// A step's records undone in reverse order; `now` takes the values they had set, for the redo.
function revert(recs, now) {
  for (var i = recs.length - 1; i >= 0; i--) {
    var m = recs[i], t = m.target;
    if (m.type === 'characterData') { now[i] = t.data; t.data = m.oldValue; }
    else if (m.type === 'attributes') {
      now[i] = t.getAttribute(m.attributeName);
      if (m.oldValue === null) t.removeAttribute(m.attributeName); else t.setAttribute(m.attributeName, m.oldValue);
    } else {
      for (var j = m.addedNodes.length - 1; j >= 0; j--) if (m.addedNodes[j].parentNode === t) t.removeChild(m.addedNodes[j]);
      for (var k = 0; k < m.removedNodes.length; k++) t.insertBefore(m.removedNodes[k], m.nextSibling);
    }
  }
}
function reapply(recs, now) {
  for (var i = 0; i < recs.length; i++) {
    var m = recs[i], t = m.target;
    if (m.type === 'characterData') t.data = now[i];
    else if (m.type === 'attributes') {
      if (now[i] === null) t.removeAttribute(m.attributeName); else t.setAttribute(m.attributeName, now[i]);
    } else {
      for (var k = 0; k < m.removedNodes.length; k++) if (m.removedNodes[k].parentNode === t) t.removeChild(m.removedNodes[k]);
      for (var j = 0; j < m.addedNodes.length; j++) t.insertBefore(m.addedNodes[j], m.nextSibling);
    }
  }
}
// A new step on top: it ends the redo of everything undone.
function push(h, recs, before, tag) {
  var step = {recs: recs, now: [], before: before, after: points(), tag: tag || null};
  h.undo.push(step);
  if (h.undo.length > kSteps) h.undo.shift();
  h.redo = [];
  h.open = null;
  h.caret = step.after;
  return step;
}
// Changes that no step took (a script of the program that is no step, say) are a step of their own.
function settle(h) {
  var recs = taken(h);
  if (recs.length) push(h, recs, h.caret);
}
// Runs fn as one step; `tag` names the step, `join` adds the changes to the latest step of that name when
// nothing came between.
function edit(fn, tag, join) {
  var h = history();
  if (h.busy) return fn();
  settle(h);
  var before = points();
  h.busy++;
  try {
    return fn();
  } finally {
    h.busy--;
    var recs = taken(h), top = h.undo[h.undo.length - 1];
    if (join && top && top.tag === join && !h.redo.length) {
      Array.prototype.push.apply(top.recs, recs);
      top.after = h.caret = points();
    } else if (recs.length) push(h, recs, before, tag);
  }
}
// The engine's own edits: before and after each input event of the user or of an engine command.
function beforeInput(type) {
  var h = history();
  if (h.busy) return;
  settle(h);
  h.before = points();
  h.type = type;
}
function afterInput(type) {
  var h = history();
  if (h.busy) return;
  var recs = taken(h), before = h.type === type && h.before ? h.before : h.caret;
  h.before = null;
  h.type = '';
  if (!recs.length) return;
  var top = h.undo[h.undo.length - 1], open = h.open;
  if (open && open === top && ((typing.test(type) && samePoints(before, open.after)) ||
                               (type === 'insertFromDrop' && open.tag === 'deleteByDrag'))) {
    Array.prototype.push.apply(open.recs, recs);
    open.after = h.caret = points();
    return;
  }
  var step = push(h, recs, before, type === 'deleteByDrag' ? type : null);
  if (typing.test(type) || type === 'deleteByDrag') h.open = step;
}
// A caret moved by other means than the typing ends the typing run.
function caretMoved() {
  var h = window.qyHistory;
  if (h && h.open && !samePoints(points(), h.open.after)) h.open = null;
}
function undo() {
  var h = history();
  settle(h);
  h.open = null;
  var step = h.undo.pop();
  if (!step) return false;
  revert(step.recs, step.now);
  h.watch.takeRecords();
  h.redo.push(step);
  select(step.before);
  h.caret = step.before;
  return true;
}
function redo() {
  var h = history();
  settle(h);
  h.open = null;
  var step = h.redo.pop();
  if (!step) return false;
  reapply(step.recs, step.now);
  h.watch.takeRecords();
  h.undo.push(step);
  select(step.after);
  h.caret = step.after;
  return true;
}

// --- what the clipboard and drops bring ---
function escaped(text) {
  return text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
}
// Text as it was shown where it came from: its line breaks and runs of blanks stay.
function textHtml(text) {
  return escaped(text).replace(/\r\n?/g, '\n').split('\n').map(function (l) {
    return qyShape.tabs(l.replace(/ {2}/g, ' &nbsp;').replace(/^ /, '&nbsp;').replace(/ $/, '&nbsp;'));
  }).join('<br>');
}
// The part of clipboard HTML that is meant: the marked fragment, or a document's body.
function clipboardHtml(html) {
  var s = /<!--\s*StartFragment\s*-->/i.exec(html), e = /<!--\s*EndFragment\s*-->/i.exec(html);
  if (s && e && e.index >= s.index + s[0].length) return html.substring(s.index + s[0].length, e.index);
  if (/<(html|head|body|meta|title|style)[\s>\/]/i.test(html)) {
    var d = new DOMParser().parseFromString(html, 'text/html');
    return d.body ? d.body.innerHTML : '';
  }
  return html;
}
// The HTML that forms {html, text, picture} stand for; null when none holds anything.
function formsHtml(forms) {
  var h = forms.html ? clipboardHtml(forms.html) : '';
  if (h.replace(/[ \t\n\r\f]/g, '') !== '') return h;
  if (forms.text) return textHtml(forms.text);
  if (forms.picture) return '<img src="' + escaped(forms.picture).replace(/"/g, '&quot;') + '">';
  return null;
}

// Pastes over the range (a copy of the selection in the body when none is given, else the body's start), as
// one step; the caret ends behind.
function pasteOver(range, html) {
  var s = getSelection(), root = document.body;
  if (!root) return false;
  if (!range) {
    if (s && s.rangeCount && root.contains(s.getRangeAt(0).commonAncestorContainer)) range = s.getRangeAt(0).cloneRange();
    else { range = document.createRange(); range.setStart(root, 0); }
  }
  edit(function () {
    paste(range, html, true);
    if (s) { s.removeAllRanges(); s.addRange(range); }
  });
  return true;
}

function replace(needle, html, all) {
  var hits = find(needle, all), s = getSelection();
  if (!hits.length) {
    if (s) s.removeAllRanges();
    return 0;
  }
  var caret = null, r = document.createRange();
  // From the last match to the first: a paste changes the page only at and behind its own place.
  edit(function () {
    if (s) s.removeAllRanges();
    for (var i = hits.length - 1; i >= 0; i--) {
      var h = hits[i];
      r.setStart(h[0], h[1]);
      r.setEnd(h[2], h[3]);
      paste(r, html);
      if (!caret) caret = r.cloneRange();
    }
    // The caret behind the last replacement (placing it lays the changed page out).
    if (s) s.collapse(caret.startContainer, caret.startOffset);
  });
  return hits.length;
}

return {find: find, pasteOver: pasteOver, formsHtml: formsHtml, replace: replace, undo: undo, redo: redo,
        edit: edit, history: history, beforeInput: beforeInput, afterInput: afterInput, caretMoved: caretMoved};
})();
)JS";

// qyShape comes first because paste() and textHtml() call it, and the caller's body comes last;
// its return statements mean the whole text is run as a function body. Both definitions are
// repeated in each script, but their guards keep the first ones a world defined; the history lives
// in window.qyHistory and is kept per document.
QString withRange(const QString& body)
{
    // find() matches against lines(): the body's text as shown, cut at breaks, block edges and
    // objects, with runs of blanks collapsed to one unless the white-space style keeps them. Each
    // line keeps segments that map its positions back to text nodes, so a match never spans two
    // lines.
    return pasteShaping() + QString::fromLatin1(kTextRange) + body;
}

} // namespace

// The body returns false only when the document has no body; otherwise it pastes over the
// selection, or at the body's start when the selection lies outside the body. It returns true with
// the caret behind what went in, and the whole paste is one undo step.
QString pasteHtml(const QString& html)
{
    // In paste(), a non-empty range is deleted first and its start restored, clamped to the node's
    // current length, before qyShape.join merges the blocks it spanned. Empty HTML only deletes.
    // The fragment goes into a text node without splitting it by a range operation. When the HTML
    // has a start tag that ends a paragraph, lift() splits the enclosing p around the inserted
    // blocks and drops a half left blank, so the page reads back as it shows.
    return withRange(QStringLiteral("return qyRange.pasteOver(null, %1);").arg(literal(html)));
}

// formsHtml takes the first form that holds something. The HTML comes first, cut to its marked
// fragment or to a full document's body, unless only blanks are left. Plain text is next: it is
// escaped, line breaks become <br>, a double blank becomes " &nbsp;", blanks at a line's ends
// become &nbsp;, and tabs are wrapped to keep their width, so "a  b\r\nc" gives "a &nbsp;b<br>c".
// The picture's data URL comes last, as an img.
QString pasteClipboard(const QString& html, const QString& text, const QString& pictureDataUrl)
{
    // When no form holds anything, formsHtml gives null and the script returns false without
    // touching the page or the history.
    return withRange(QStringLiteral(R"JS(
var h = qyRange.formsHtml({html: %1, text: %2, picture: %3});
return h !== null && qyRange.pasteOver(null, h);
)JS").arg(literal(html), literal(text), literal(pictureDataUrl)));
}

// Matching ignores case and treats a no-break space as a blank; folding keeps one character per
// position, so offsets in the folded line stay valid. For example, "a  b" in a text node with
// normal white-space becomes the line "a b", with segments "a" (node 0..1), a blank (1..3) and "b"
// (3..4). Searching "a b" finds position 0, so the match runs from offset 0 to 3 + 0 + 3 − 2 = 4,
// over the whole run of blanks.
QString replaceText(const QString& findText, const QString& replacementHtml, bool all)
{
    // Matches follow each other without overlap. When `all` is false, only the first match in the
    // page is replaced. The replacements run from last to first inside one edit(), so the whole
    // Replace is one undo step, and they are not shaped like a paste. The caret lands behind the
    // match that comes last in the page. The body returns the count, and with no match it clears
    // the selection and returns 0.
    return withRange(QStringLiteral("return qyRange.replace(%1, %2, %3);")
                         .arg(literal(findText), literal(replacementHtml),
                              all ? QStringLiteral("true") : QStringLiteral("false")));
}

// Returns false when there is nothing to undo. Changes that no step took are first made a step of
// their own by settle(), so an undo takes back those changes before anything older.
QString undo()
{
    // The step's records are undone in reverse order: old text and attribute values are restored,
    // with the current ones kept for a redo, added nodes are removed and removed nodes go back
    // before their recorded next sibling. takeRecords then discards the observer's records of the
    // undo itself, so it does not become a new step; the selection returns to where it was before
    // the step.
    return withRange(QStringLiteral("return qyRange.undo();"));
}

// Replays the step's records in their first order with the values revert() kept, and puts the
// selection where it stood after the step; returns false when nothing is left to redo.
QString redo()
{
    // Every new step clears the redo list, and the undo list keeps at most 200 steps, dropping the
    // oldest. The engine's typing at the caret its last edit left joins the open step; a drop
    // joins the drag deletion just before it. Any other step, an undo, a redo or a caret moved
    // elsewhere closes that run.
    return withRange(QStringLiteral("return qyRange.redo();"));
}

// The caller's statements become the body of a function run by edit(), so all their changes form
// one step tagged `name`. With `joinTo`, they are added to the latest step when its tag equals
// joinTo and nothing is waiting to be redone. A call nested in another edit simply runs inside the
// outer step.
QString asOneStep(const QString& body, const QString& name, const QString& joinTo)
{
    // An empty name gives a null tag, and an empty joinTo gives null, which never joins. A call
    // whose body changes nothing and does not join adds no step.
    return withRange(QStringLiteral("return qyRange.edit(function () {\n%1\n}, %2, %3);")
                         .arg(body, name.isEmpty() ? QStringLiteral("null") : literal(name),
                              joinTo.isEmpty() ? QStringLiteral("null") : literal(joinTo)));
}

// The listeners are installed once per document, guarded by a flag on the document. history() is
// called right away so the observer is watching before the first edit. A paste is taken only in
// design mode, and only when its data yields HTML or an image file. An image file is read
// asynchronously, and the default is prevented before the read finishes. The undo and redo keys
// and the engine's history input types are routed to qyRange's own undo and redo. Every other
// input event is bracketed by beforeInput and afterInput, and each selection change may end a
// typing run.
QString rangeEvents()
{
    // The engine's own paste (keys, a middle click) and a drop from outside the page come here first; a
    // drag inside the page and a dropped file are left to the engine.
    return withRange(QStringLiteral(R"JS(
(function () {
  if (document.qyRangeEvents) return;
  document.qyRangeEvents = true;
  var dragging = false;
  function take(data, range) {
    var forms = {html: data.getData('text/html'), text: data.getData('text/plain'), picture: ''};
    var h = qyRange.formsHtml(forms);
    if (h !== null) { qyRange.pasteOver(range, h); return true; }
    var files = data.files || [];
    for (var i = 0; i < files.length; i++) {
      if (!/^image\//.test(files[i].type)) continue;
      var reader = new FileReader();
      reader.onload = function () { qyRange.pasteOver(range, qyRange.formsHtml({picture: String(reader.result)})); };
      reader.readAsDataURL(files[i]);
      return true;
    }
    return false;
  }
  document.addEventListener('dragstart', function () { dragging = true; }, true);
  document.addEventListener('dragend', function () { dragging = false; }, true);
  document.addEventListener('paste', function (e) {
    if (document.designMode === 'on' && e.clipboardData && take(e.clipboardData, null)) e.preventDefault();
  }, true);
  qyRange.history();
  // The undo and redo keys as the engine binds them (Ctrl+Z; Ctrl+Y, Ctrl+Shift+Z): the engine would offer
  // them only while its own list holds a step.
  document.addEventListener('keydown', function (e) {
    if (document.designMode !== 'on' || !e.ctrlKey || e.altKey || e.metaKey || e.isComposing) return;
    var redo = (e.keyCode === 90 && e.shiftKey) || (e.keyCode === 89 && !e.shiftKey);
    if (!redo && !(e.keyCode === 90 && !e.shiftKey)) return;
    e.preventDefault();
    if (redo) qyRange.redo(); else qyRange.undo();
  }, true);
  document.addEventListener('beforeinput', function (e) {
    var t = e.inputType;
    if (t === 'historyUndo' || t === 'historyRedo') {
      e.preventDefault();
      if (t === 'historyUndo') qyRange.undo(); else qyRange.redo();
      return;
    }
    qyRange.beforeInput(t);
    if (t !== 'insertFromDrop' || dragging || !e.dataTransfer) return;
    var at = e.getTargetRanges()[0];
    if (!at) return;
    var range = document.createRange();
    range.setStart(at.startContainer, at.startOffset);
    range.setEnd(at.endContainer, at.endOffset);
    if (take(e.dataTransfer, range)) e.preventDefault();
  }, true);
  document.addEventListener('input', function (e) {
    if (e.inputType !== 'historyUndo' && e.inputType !== 'historyRedo') qyRange.afterInput(e.inputType);
  }, true);
  document.addEventListener('selectionchange', function () { qyRange.caretMoved(); }, true);
})();
)JS"));
}

} // namespace platform::scripts
