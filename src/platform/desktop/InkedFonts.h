#pragma once
// Some installed CJK fonts map characters to an empty glyph: AR PL UKai maps 94 GB18030 ideographs (䶮
// among them) to blank outlines. Text set in such a font shows a gap there, because neither the widgets
// nor the browser engine fall back for a character the font claims to have. For such a font a copy
// without those characters is made once in the user's cache folder and added to this process's fontconfig
// configuration under a family of its own ("<family> QY"); preferred in place of the original, it lets
// those characters fall back to a font that draws them. The installed fonts are not touched.
#include <QList>
#include <QString>

namespace platform {

struct FontFace {
    QString file;
    int index = 0;
};

// The installed face of a family, as fontconfig finds it; empty file when no face has that family.
FontFace installedFace(const QString& family);

// The characters that should show ink (letters, digits, punctuation, symbols) but that the face maps to
// an empty glyph. Empty when the face cannot be read.
QList<char32_t> blankCharacters(const FontFace& face);

// The family of the inked copy of `family`, added to fontconfig's application fonts: made (or found in
// the cache folder `cacheDir`) the first time. Empty when the face draws every character it maps, or
// when no copy could be made (then `error` says why).
QString inkedFamily(const QString& family, const QString& cacheDir, QString* error = nullptr);

// The cache folder the program uses: <user cache>/quillory/fonts.
QString inkedFontsCacheDir();

} // namespace platform
