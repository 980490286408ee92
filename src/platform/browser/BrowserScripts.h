#pragma once
// The scripts a NoteBrowser runs in its page: each a JavaScript function body (ending in return).
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace platform::scripts {

// A JavaScript string literal holding the text.
QString literal(const QString& text);

// Writes the page handed over in slices: every script but the last keeps one slice of the HTML in the
// page, the last writes the page from them (and fails when one is missing). No script holds much more
// than sliceLength characters of the HTML, so that none holds the program long.
QStringList writePageInSlices(const QString& html, bool designMode, qsizetype sliceLength = 1 << 18);
QString setDesignMode(bool on);
QString designMode();
QString outerHtml();
QString bodyText();
QString selectionText();
QString hasSelection();
QString selectAll();
QString clearSelection();
QString selectElementContents(const QString& id);
QString execCommand(const QString& name, const QString& value);
QString setFontPixelSize(int pixels);
QString queryFontSize();
QString selectionFont();
QString insertParagraphWithId(const QString& id);
QString elementExists(const QString& id);
QString insertHtmlAtElementStart(const QString& id, const QString& html);
QString bodyInlineStyle();
QString bodyStyleProperty(const QString& cssName);
QString setBodyStyleProperties(const QList<QPair<QString, QString>>& nameValues);
QString scrollToPlace(const QString& name);

} // namespace platform::scripts
