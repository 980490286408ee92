#pragma once
// The font families that the program's forms, schemes and pages name are those of a Chinese Windows
// desktop ("宋体", "新宋体", "楷体", "Tahoma", ...). They are mapped, for this process only, to installed
// fonts of the same kind: through fontconfig rules (which the browser engine's font matching uses too)
// and Qt's font substitutions (the widgets).
#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

enum class FontKind { Song, Kai, Sans };

struct FamilyAlias {
    QString family;
    FontKind kind;
};

// Every family the program maps, with its kind.
const std::vector<FamilyAlias>& familyAliases();

// The installed families that stand for a kind, best first (from Debian's CJK font packages).
QStringList familiesOfKind(FontKind kind);

// The families a mapped family of the kind is drawn with, best first: those of the kind (each as its
// inked copy where it has one, see InkedFonts.h), then the CJK fonts that draw what they lack. Before
// mapFontFamilies the installed families stand for themselves.
QStringList preferredFamilies(FontKind kind);

// The fontconfig configuration (XML) that prefers those families for each mapped family.
QByteArray fontconfigRules();

// Makes the inked copies (once, in the user's cache folder), then adds the rules to the process's
// current fontconfig configuration and the Qt substitutions. The machine's configuration is not touched.
// Returns false with a reason when fontconfig refused the rules or a copy could not be made; the Qt
// substitutions are in place either way.
bool mapFontFamilies(QString* error = nullptr);

} // namespace platform
