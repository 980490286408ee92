#pragma once
// Stationery templates (".hss"): HTML pages whose first "&nbsp;&nbsp;" marks the place of the note's
// text. No widgets here: the template command reads the note and writes the page.
#include <QByteArray>
#include <QString>

namespace shell {

// A template file's bytes as text lines joined with CR LF after every line. The encoding comes from the
// byte-order mark (UTF-8, UTF-16 LE or BE); without one, the system's ANSI code page.
QString templateTextFromBytes(const QByteArray& bytes);

// The note's plain text made safe for the page: "&", "<" and ">" escaped, then CR LF, CR and LF each
// turned into one "<BR>".
QString noteTextToHtml(const QString& text);

// The template with its first "&nbsp;&nbsp;" (exact case) replaced by bodyHtml; without the mark,
// bodyHtml is inserted before the template's last "</body" (case ignored), else appended at its end.
QString fillTemplate(const QString& templateText, const QString& bodyHtml);

// The caption of the template menu's item for the file at list position index (from 0): the number
// index + 1 as at least two digits, a blank, and the [XCFA] caption of the file name's first two
// characters, or the file name without extension when that caption is empty.
QString templateMenuCaption(int index, const QString& fileName, const QString& languageCaption);

// The [XCFA] key of a template file: the first two characters of its name.
QString templateLanguageKey(const QString& fileName);

} // namespace shell
