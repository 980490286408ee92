#pragma once
// The scripts a NoteBrowser runs in its page: each a JavaScript function body (ending in return).
#include <QList>
#include <QPair>
#include <QString>

namespace platform::scripts {

// A JavaScript string literal holding the text.
QString literal(const QString& text);

QString writePage(const QString& html, bool designMode);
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

} // namespace platform::scripts
