/*
 * Makes, for an installed font, a copy that no longer maps the characters it draws as nothing, so
 * that the next family in the preferred list draws them. installedFace finds the regular upright
 * face through fontconfig, blankCharacters finds the mapped characters with empty glyphs, and
 * copyWithout subsets the face without them and renames it with a new 'name' table. inkedFamily
 * chains these, caches the result under a key from the source file, and registers the copy as an
 * application font; a ".none" marker records a face that has nothing blank.
 */
#include "platform/desktop/InkedFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtEndian>

#include <fontconfig/fontconfig.h>
#include <hb-subset.h>
#include <hb.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace platform {

namespace {

// Wraps a C free function as a unique_ptr deleter, so each HarfBuzz object below is destroyed on
// every early return.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Deleter<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Deleter<hb_face_t, hb_face_destroy>>;
using Font = std::unique_ptr<hb_font_t, Deleter<hb_font_t, hb_font_destroy>>;
using Set = std::unique_ptr<hb_set_t, Deleter<hb_set_t, hb_set_destroy>>;
using SubsetInput = std::unique_ptr<hb_subset_input_t, Deleter<hb_subset_input_t, hb_subset_input_destroy>>;

const QString kCopySuffix = QStringLiteral(" QY");

Face openFace(const FontFace& f)
{
    // The face takes its own reference to the blob, so the blob may go at return; a file that
    // fails to load or has no glyphs gives null.
    Blob blob(hb_blob_create_from_file_or_fail(QFile::encodeName(f.file).constData()));
    if (!blob)
        return nullptr;
    Face face(hb_face_create(blob.get(), unsigned(f.index)));
    if (!face || hb_face_get_glyph_count(face.get()) == 0)
        return nullptr;
    return face;
}

// Characters that a font may rightly draw as nothing: spaces, controls, marks and the fillers.
bool shouldShowInk(char32_t c)
{
    // Letters, numbers, punctuation and symbols pass; separators, controls, formats, marks and
    // unassigned code points may be blank. The second switch takes out listed characters of
    // passing categories that have no ink by design. Only characters that pass are tested for
    // blankness.
    switch (QChar::category(c)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        break;
    default:
        return false;
    }
    switch (c) {
    case 0x115F: case 0x1160: case 0x3164: case 0xFFA0: // Hangul fillers
    case 0x17B4: case 0x17B5:                           // Khmer inherent vowels
    case 0x2800:                                        // the blank Braille pattern
        return false;
    default:
        return true;
    }
}

// A 'name' table that names the face `family` (regular style), in Windows Unicode, US English.
QByteArray nameTable(const QString& family)
{
    // The PostScript name keeps printable ASCII except ( ) / %: "AR PL UMing CN QY" gives
    // "ARPLUMingCNQY", and a wholly Chinese family gives an empty one.
    const QString full = family;
    QString postScript;
    for (const QChar c : family)
        if (c.unicode() > 32 && c.unicode() < 127 && c != u'(' && c != u')' && c != u'/' && c != u'%')
            postScript += c;
    const struct {
        quint16 id;
        QString text;
    } names[] = {{1, family}, {2, QStringLiteral("Regular")}, {3, postScript}, {4, full}, {6, postScript}};
    QByteArray storage;
    QByteArray records;
    auto put16 = [](QByteArray& to, quint16 v) {
        const quint16 be = qToBigEndian(v);
        to.append(reinterpret_cast<const char*>(&be), 2);
    };
    // Each record is six 16-bit fields, 12 bytes, and points to its text, UTF-16 big-endian, at
    // the next offset of the storage.
    for (const auto& n : names) {
        QByteArray text;
        for (const QChar c : n.text)
            put16(text, c.unicode());
        put16(records, 3);      // Windows
        put16(records, 1);      // Unicode BMP
        put16(records, 0x409);  // US English
        put16(records, n.id);
        put16(records, quint16(text.size()));
        put16(records, quint16(storage.size()));
        storage += text;
    }
    QByteArray table;
    put16(table, 0);
    put16(table, quint16(std::size(names)));
    // Format 0 header: format, count 5, and the storage offset, 6 header bytes plus 5 × 12 record
    // bytes = 66.
    put16(table, quint16(6 + records.size()));
    return table + records + storage;
}

// The face without the characters in `drop`, every glyph and table kept, named `family`.
QByteArray copyWithout(hb_face_t* face, const QList<char32_t>& drop, const QString& family, QString* error)
{
    SubsetInput input(hb_subset_input_create_or_fail());
    if (!input) {
        *error = QStringLiteral("no memory for the font copy");
        return {};
    }
    // The code points kept: all the face maps, minus the blank ones.
    hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
    hb_face_collect_unicodes(face, unicodes);
    for (const char32_t c : drop)
        hb_set_del(unicodes, c);
    // Clearing and then inverting a set makes it hold every value, so all name IDs, languages,
    // layout features and scripts are kept; the empty drop-table set drops no table.
    for (const hb_subset_sets_t keepAll : {HB_SUBSET_SETS_NAME_ID, HB_SUBSET_SETS_NAME_LANG_ID,
                                           HB_SUBSET_SETS_LAYOUT_FEATURE_TAG, HB_SUBSET_SETS_LAYOUT_SCRIPT_TAG}) {
        hb_set_t* set = hb_subset_input_set(input.get(), keepAll);
        hb_set_clear(set);
        hb_set_invert(set);
    }
    hb_set_clear(hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG));
    // Retained glyph IDs keep every lookup and every glyph reference of the copy pointing where
    // they did.
    hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NAME_LEGACY
                                               | HB_SUBSET_FLAGS_GLYPH_NAMES | HB_SUBSET_FLAGS_NO_PRUNE_UNICODE_RANGES
                                               | HB_SUBSET_FLAGS_PASSTHROUGH_UNRECOGNIZED);
    Face subset(hb_subset_or_fail(face, input.get()));
    if (!subset) {
        *error = QStringLiteral("the font could not be copied");
        return {};
    }

    // Every glyph keeps its index (a glyph that only the dropped characters reach is emptied). The same
    // tables under a family of its own (read back from the copy's bytes: a subset's face lists
    // no tables).
    Blob subsetBytes(hb_face_reference_blob(subset.get()));
    Face copied(hb_face_create(subsetBytes.get(), 0));
    Face builder(hb_face_builder_create());
    hb_tag_t tags[64];
    unsigned count = std::size(tags);
    hb_face_get_table_tags(copied.get(), 0, &count, tags);
    const QByteArray name = nameTable(family);
    // Every table but 'name' is carried over unchanged; the new 'name' table gives the copy a
    // family of its own, apart from the installed face.
    for (unsigned i = 0; i < count; ++i) {
        if (tags[i] == HB_TAG('n', 'a', 'm', 'e'))
            continue;
        Blob table(hb_face_reference_table(copied.get(), tags[i]));
        hb_face_builder_add_table(builder.get(), tags[i], table.get());
    }
    // DUPLICATE copies the bytes, so the blob does not depend on the QByteArray.
    Blob nameBlob(hb_blob_create(name.constData(), unsigned(name.size()), HB_MEMORY_MODE_DUPLICATE, nullptr, nullptr));
    hb_face_builder_add_table(builder.get(), HB_TAG('n', 'a', 'm', 'e'), nameBlob.get());
    Blob out(hb_face_reference_blob(builder.get()));
    unsigned length = 0;
    const char* data = hb_blob_get_data(out.get(), &length);
    if (!data || length == 0) {
        *error = QStringLiteral("the font copy is empty");
        return {};
    }
    return QByteArray(data, int(length));
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and renames it only on commit, so a failed or short
    // write leaves no partial copy at the path.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// Adds the font file to the widgets' font database and to fontconfig's application fonts (which the
// browser engine's font matching reads as well).
bool addApplicationFont(const QString& path)
{
    // Without a GUI application Qt's font database cannot be used, and the file goes to fontconfig
    // directly.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QFontDatabase::addApplicationFont(path) >= 0;
    return FcConfigAppFontAddFile(FcConfigGetCurrent(), reinterpret_cast<const FcChar8*>(QFile::encodeName(path).constData()));
}

} // namespace

FontFace installedFace(const QString& family)
{
    FontFace found;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.toUtf8().constData()));
    // Each face of the family comes with its file, collection index, weight and slant.
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    int bestDistance = INT_MAX;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* file = nullptr;
        int index = 0;
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, &index);
        FcPatternGetInteger(fonts->fonts[i], FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(fonts->fonts[i], FC_SLANT, 0, &slant);
        // The face closest to regular upright wins: regular roman scores 0, bold 120 (200 against
        // 80), and a slanted face 1000 more; on a tie the first listed stays.
        const int distance = std::abs(weight - FC_WEIGHT_REGULAR) + (slant == FC_SLANT_ROMAN ? 0 : 1000);
        if (distance < bestDistance) {
            bestDistance = distance;
            found = {QFile::decodeName(reinterpret_cast<const char*>(file)), index};
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

QList<char32_t> blankCharacters(const FontFace& f)
{
    QList<char32_t> blank;
    Face face = openFace(f);
    if (!face)
        return blank;
    Font font(hb_font_create(face.get()));
    Set unicodes(hb_set_create());
    hb_face_collect_unicodes(face.get(), unicodes.get());
    hb_codepoint_t c = HB_SET_VALUE_INVALID;
    while (hb_set_next(unicodes.get(), &c)) {
        if (!shouldShowInk(c))
            continue;
        hb_codepoint_t glyph = 0;
        // Characters without a glyph, or mapped to glyph 0, are skipped.
        if (!hb_font_get_nominal_glyph(font.get(), c, &glyph) || glyph == 0)
            continue;
        hb_glyph_extents_t extents{};
        // A glyph without extents, or with zero width and height, draws nothing, and its character
        // counts as blank.
        if (!hb_font_get_glyph_extents(font.get(), glyph, &extents) || (extents.width == 0 && extents.height == 0))
            blank.append(c);
    }
    return blank;
}

QString inkedFontsCacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/quillory/fonts");
}

QString inkedFamily(const QString& family, const QString& cacheDir, QString* error)
{
    QString reason;
    // Callers may pass null; errors then go to a local string, so the code below can always write
    // *error.
    if (!error)
        error = &reason;
    const FontFace face = installedFace(family);
    if (face.file.isEmpty())
        return {};
    const QFileInfo source(face.file);
    // Named after the installed file as it is: an updated font gets a new copy.
    const QString key = QStringLiteral("%1-%2-%3-%4")
                            .arg(source.completeBaseName())
                            .arg(face.index)
                            .arg(source.size())
                            .arg(source.lastModified().toSecsSinceEpoch());
    // For example, face 0 of uming.ttc gives "uming-0-<size>-<seconds>"; .ttf holds the copy, and
    // .none marks a face found with nothing blank.
    const QString copy = cacheDir + u'/' + key + QStringLiteral(".ttf");
    const QString none = cacheDir + u'/' + key + QStringLiteral(".none");
    // A marker from an earlier start ends the call with no copy and no error.
    if (QFileInfo::exists(none))
        return {};
    const QString copyFamily = family + kCopySuffix;
    if (!QFileInfo::exists(copy)) {
        const QList<char32_t> blank = blankCharacters(face);
        // The folder is made before the blank check so that the marker can be written too.
        if (!QDir().mkpath(cacheDir)) {
            *error = QStringLiteral("cannot make %1").arg(cacheDir);
            return {};
        }
        if (blank.isEmpty()) {
            writeFile(none, QByteArray()); // only spares the next start the look
            return {};
        }
        Face original = openFace(face);
        // An empty result with an error set tells the caller why; a face that cannot be reopened
        // returns with none.
        const QByteArray bytes = original ? copyWithout(original.get(), blank, copyFamily, error) : QByteArray();
        if (bytes.isEmpty())
            return {};
        if (!writeFile(copy, bytes)) {
            *error = QStringLiteral("cannot write %1").arg(copy);
            return {};
        }
    }
    // Registration happens on every call, also for a cached copy, since application fonts last
    // only for the process.
    if (!addApplicationFont(copy)) {
        *error = QStringLiteral("the font copy %1 was not taken").arg(copy);
        return {};
    }
    return copyFamily;
}

} // namespace platform
