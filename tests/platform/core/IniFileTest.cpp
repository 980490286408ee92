#include "platform/core/IniFile.h"
#include "platform/core/Text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// "[SET]\r\nW=1200\r\n\r\n[Hist]\r\n笔记=\r\n\r\n" in UTF-16 LE with its mark, written out by hand.
const QByteArray kTwoSections = QByteArray::fromHex(
    "fffe"
    "5b00530045005400" "5d00" "0d000a00"
    "57003d0031003200" "30003000" "0d000a00"
    "0d000a00"
    "5b00480069007300" "74005d00" "0d000a00"
    "147bb08b3d00" "0d000a00"
    "0d000a00");

QByteArray utf16(const QString& text, bool mark = true)
{
    QByteArray bytes = toUtf16LeWithBom(text);
    return mark ? bytes : bytes.mid(2);
}

IniFile parse(const QString& text)
{
    return IniFile::fromBytes(utf16(text));
}

void writeRaw(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The model of a file holding these bytes (an empty one when it cannot be loaded).
IniFile loadedFrom(const QString& path, const QByteArray& bytes)
{
    writeRaw(path, bytes);
    IniFile ini;
    EXPECT_TRUE(IniFile::load(path, ini));
    return ini;
}

QByteArray readRaw(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(IniFile, WritesUtf16LeWithMarkByteForByte)
{
    IniFile ini;
    ini.writeString(QStringLiteral("SET"), QStringLiteral("W"), QStringLiteral("1200"));
    ini.writeString(QStringLiteral("Hist"), QStringLiteral("笔记"), QString());
    EXPECT_EQ(ini.toBytes().toHex(), kTwoSections.toHex());

    // The first-run file: the version mark alone, 52 bytes.
    IniFile first;
    first.writeString(QStringLiteral("SET"), QStringLiteral("VeskVer"), QStringLiteral("V21.03"));
    const QByteArray expected = QByteArray::fromHex(
        "ff fe 5b 00 53 00 45 00 54 00 5d 00 0d 00 0a 00 56 00 65 00 73 00 6b 00 56 00 65 00 72 00 3d 00"
        " 56 00 32 00 31 00 2e 00 30 00 33 00 0d 00 0a 00 0d 00 0a 00");
    EXPECT_EQ(expected.size(), 52);
    EXPECT_EQ(first.toBytes().toHex(), expected.toHex());

    EXPECT_EQ(IniFile().toBytes(), QByteArray::fromHex("fffe"));
}

TEST(IniFile, ReadsWithAndWithoutMarkAndWritesTheMarkBack)
{
    for (bool mark : {true, false}) {
        const IniFile ini = IniFile::fromBytes(mark ? kTwoSections : kTwoSections.mid(2));
        EXPECT_EQ(ini.sectionNames(), QStringList({QStringLiteral("SET"), QStringLiteral("Hist")})) << mark;
        EXPECT_EQ(ini.readString(QStringLiteral("SET"), QStringLiteral("W")), QStringLiteral("1200"));
        EXPECT_EQ(ini.keyNames(QStringLiteral("Hist")), QStringList({QStringLiteral("笔记")}));
        EXPECT_EQ(ini.toBytes(), kTwoSections);
    }
}

TEST(IniFile, SingleKeyReads)
{
    struct Case {
        const char* file;
        const char* section;
        const char* key;
        const char* expected; // with the default "dflt"
    } cases[] = {
        {"[SET]\r\nW=1200\r\n", "SET", "W", "1200"},
        {"[SET]\r\nH=1\r\n", "SET", "W", "dflt"},             // missing key
        {"[SET]\r\nW=\r\n", "SET", "W", "dflt"},              // empty value counts as missing
        {"[SET]\r\nW=   \r\n", "SET", "W", "dflt"},
        {"[OTHER]\r\nW=1\r\n", "SET", "W", "dflt"},           // missing section
        {"[SET]\r\nw=5\r\n", "SET", "W", "5"},                // names without letter case
        {"[set]\r\nW=5\r\n", "SeT", "w", "5"},
        {"  [SET]  \r\n   W   =   1200   \r\n", "SET", "W", "1200"},
        {"[ SET ]\r\nW=1\r\n", "SET", "W", "1"},
        {"[SET]\r\nW=a b  c\r\n", "SET", "W", "a b  c"},      // inner blanks stay
        {"[SET]\r\nW=a=b\r\n", "SET", "W", "a=b"},            // the first "=" divides
        {"[SET]\r\n;W=1\r\n", "SET", "W", "dflt"},            // comment
        {"[SET]\r\n   ;W=1\r\n", "SET", "W", "dflt"},
        {"W=1\r\n[SET]\r\n", "SET", "W", "dflt"},             // a key outside every section
        {"[SET]\r\nW\r\nX=2\r\n", "SET", "W", "dflt"},        // a line without "="
        {"[SET]\r\n=1\r\n", "SET", "", "dflt"},               // no key name
        {"[SET]\r\nW=1\r\nW=2\r\n", "SET", "W", "1"},         // the first of repeated keys
        {"[SET]\r\nA=1\r\n[X]\r\n[set]\r\nW=2\r\n", "SET", "W", "2"}, // repeated section continues the first
        {"[SET]\nW=lf\n", "SET", "W", "lf"},                  // bare LF line ends
        {"[SET]\rW=cr\r", "SET", "W", "cr"},                  // bare CR line ends
        {"[SET]\r\nW=1200", "SET", "W", "1200"},              // no final line end
        {"[SET]\r\nT=\t x \t\r\n", "SET", "T", "x"},
        {"[CAP]\r\nMoRenTxt=\u3000默认\r\n", "CAP", "MoRenTxt", "\u3000默认"}, // ideographic space is text
        {"[SET\r\nW=1\r\n", "SET", "W", "dflt"},              // broken section line
        {"[a]b]\r\nW=1\r\n", "a]b", "W", "1"},
        {"", "SET", "W", "dflt"},
    };
    for (const Case& c : cases) {
        const IniFile ini = parse(QString::fromUtf8(c.file));
        EXPECT_EQ(ini.readString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("dflt")),
                  QString::fromUtf8(c.expected))
            << c.file;
    }
}

TEST(IniFile, NumbersAndSwitches)
{
    const IniFile ini = parse(QStringLiteral(
        "[SET]\r\nW=1200\r\nNeg=-1\r\nZero=0\r\nOne=1\r\nHex=$10\r\nBad=12px\r\nEmpty=\r\nBlank= 7 \r\n"));
    const QString set = QStringLiteral("SET");
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("W"), 5), 1200);
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("Hex"), 5), 16);
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("Bad"), 5), 5);
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("Empty"), 5), 5);
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("Missing"), 5), 5);
    EXPECT_EQ(ini.readInteger(set, QStringLiteral("Blank"), 5), 7); // the line is trimmed
    EXPECT_TRUE(ini.readBool(set, QStringLiteral("Neg"), false));
    EXPECT_TRUE(ini.readBool(set, QStringLiteral("One"), false));
    EXPECT_TRUE(ini.readBool(set, QStringLiteral("Hex"), false));
    EXPECT_FALSE(ini.readBool(set, QStringLiteral("Zero"), true));
    EXPECT_TRUE(ini.readBool(set, QStringLiteral("Bad"), true));
    EXPECT_FALSE(ini.readBool(set, QStringLiteral("Bad"), false));
    EXPECT_TRUE(ini.readBool(set, QStringLiteral("Missing"), true));
    EXPECT_FALSE(ini.readBool(set, QStringLiteral("Empty"), false));
}

TEST(IniFile, EditsKeepFileOrderAndDropIgnoredLines)
{
    IniFile ini = parse(QStringLiteral("; comment\r\n\r\n[SET]\r\nW=1\r\njunk\r\n[EditIS]\r\nALLRed=0\r\n"));
    ini.writeString(QStringLiteral("set"), QStringLiteral("h"), QStringLiteral("2"));    // new key: end of its section
    ini.writeString(QStringLiteral("SET"), QStringLiteral("w"), QStringLiteral("3"));    // existing key keeps its name
    ini.writeString(QStringLiteral("New"), QStringLiteral("K"), QStringLiteral("v"));    // new section: end of file
    EXPECT_EQ(fromUtf16Le(ini.toBytes()),
              QStringLiteral("[SET]\r\nW=3\r\nh=2\r\n\r\n[EditIS]\r\nALLRed=0\r\n\r\n[New]\r\nK=v\r\n\r\n"));

    ini.deleteKey(QStringLiteral("SET"), QStringLiteral("nope"));
    ini.deleteKey(QStringLiteral("nope"), QStringLiteral("W"));
    ini.eraseSection(QStringLiteral("nope"));
    EXPECT_EQ(fromUtf16Le(ini.toBytes()),
              QStringLiteral("[SET]\r\nW=3\r\nh=2\r\n\r\n[EditIS]\r\nALLRed=0\r\n\r\n[New]\r\nK=v\r\n\r\n"));

    ini.deleteKey(QStringLiteral("set"), QStringLiteral("W"));
    ini.eraseSection(QStringLiteral("editis"));
    EXPECT_EQ(fromUtf16Le(ini.toBytes()), QStringLiteral("[SET]\r\nh=2\r\n\r\n[New]\r\nK=v\r\n\r\n"));
    EXPECT_FALSE(ini.hasSection(QStringLiteral("EditIS")));
    EXPECT_TRUE(ini.hasSection(QStringLiteral("new")));

    // Deleting the last key keeps the section.
    ini.deleteKey(QStringLiteral("New"), QStringLiteral("k"));
    EXPECT_EQ(fromUtf16Le(ini.toBytes()), QStringLiteral("[SET]\r\nh=2\r\n\r\n[New]\r\n\r\n"));
}

TEST(IniFile, HistorySectionRewrittenWithEmptyValues)
{
    IniFile ini = parse(QStringLiteral("[ComboBoxSStr]\r\nold=\r\n[SET]\r\nW=1\r\n"));
    ini.eraseSection(QStringLiteral("ComboBoxSStr"));
    for (const char* item : {"third", "second", "first"})
        ini.writeString(QStringLiteral("ComboBoxSStr"), QString::fromUtf8(item), QString());
    EXPECT_EQ(ini.keyNames(QStringLiteral("comboboxsstr")),
              QStringList({QStringLiteral("third"), QStringLiteral("second"), QStringLiteral("first")}));
    const IniFile again = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(again.keyNames(QStringLiteral("ComboBoxSStr")), ini.keyNames(QStringLiteral("ComboBoxSStr")));
    EXPECT_EQ(again.sectionNames(), QStringList({QStringLiteral("SET"), QStringLiteral("ComboBoxSStr")}));
    EXPECT_TRUE(again.keyNames(QStringLiteral("missing")).isEmpty());
}

TEST(IniFile, LoadAndSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SetWindows.SEK"));

    IniFile ini;
    QString error;
    ASSERT_TRUE(IniFile::load(path, ini, &error)) << error.toStdString(); // missing: empty model
    EXPECT_TRUE(ini.sectionNames().isEmpty());
    EXPECT_FALSE(QFile::exists(path)); // loading never writes

    // A file saved by another editor without the mark gets it back at the next write.
    writeRaw(path, kTwoSections.mid(2));
    ASSERT_TRUE(IniFile::load(path, ini, &error));
    EXPECT_EQ(ini.readString(QStringLiteral("SET"), QStringLiteral("W")), QStringLiteral("1200"));
    EXPECT_EQ(readRaw(path), kTwoSections.mid(2));
    ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
    EXPECT_EQ(readRaw(path), kTwoSections);
}

TEST(IniFile, UnreadableOrUnwritableFileIsAnError)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder where the file should be exists but cannot be read as a file.
    const QString folder = dir.filePath(QStringLiteral("SetWindows.SEK"));
    ASSERT_TRUE(QDir().mkdir(folder));
    IniFile ini = parse(QStringLiteral("[SET]\r\nW=1\r\n"));
    QString error;
    EXPECT_FALSE(IniFile::load(folder, ini, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ini.save(folder, &error));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // The parent of the path is a regular file.
    const QString plain = dir.filePath(QStringLiteral("plain"));
    writeRaw(plain, "x");
    error.clear();
    EXPECT_FALSE(ini.save(plain + QStringLiteral("/SetWindows.SEK"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readRaw(plain), QByteArray("x"));
}

// A read-only file stays as it is, whoever runs the program (the mode says so, also to a superuser).
TEST(IniFile, AReadOnlyFileIsNotReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("SetWindows.SEK"));
    writeRaw(path, kTwoSections);
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile ini = parse(QStringLiteral("[SET]\r\nW=1\r\n"));
    QString error;
    EXPECT_FALSE(ini.save(path, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path))) << error.toStdString();
    EXPECT_EQ(readRaw(path), kTwoSections);
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther));

    // Writable again, it is replaced as usual.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
    EXPECT_EQ(readRaw(path), utf16(QStringLiteral("[SET]\r\nW=1\r\n\r\n")));
}

// A text whose last line is not ended by a line break ends inside a line: a file cut short.
TEST(IniFile, TellsATextThatEndsInsideALine)
{
    const struct {
        QByteArray bytes;
        bool inside;
    } cases[] = {
        {utf16("[A]\r\nk=v\r\n"), false},
        {utf16("[A]\r\nk=v\r\n\r\n  "), false},
        {utf16("[A]\r\nk=v\n"), false},
        {utf16("[A]\r\nk=v\r\n") + 'x', false}, // the stray byte is no text
        {utf16(""), false},
        {utf16("[A]\r\nk=v"), true},
        {utf16("[A]\r\nk="), true},
        {utf16("[A]\r\n[B"), true},
        {QByteArray("[A]\r\nk=v"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(IniFile::fromBytes(c.bytes).endsInsideALine(), c.inside);
    }
}

TEST(IniFile, EveryEntryWrittenReadsBackExactlyOrIsRefused)
{
    struct Case {
        QString section, key, value;
        bool storable;
    };
    const Case cases[] = {
        {"SET", "W", "1200", true},
        {"ComboBoxSStr", QString::fromUtf8("笔记 本"), "", true},
        {"ComboBoxSStr", "[abc]", "", true},          // "[abc]=" is a key line
        {"ComboBoxSStr", "a;b", "", true},
        {"ComboBoxSStr", "key", "a=b", true},         // "=" in a value
        {"SET", "x", "[y]", true},
        {"Sec]tion", "k", "v", true},
        {"ComboBoxSStr", "two\r\nlines", "", false},
        {"ComboBoxSStr", "x\r\n[SET]\r\nWindowsMax", "", false},
        {"ComboBoxSStr", "lf\nonly", "", false},
        {"SET", "L1", "value\rbreak", false},
        {"ComboBoxSStr", "a=b", "", false},           // would read back as key "a"
        {"ComboBoxSStr", ";comment", "", false},
        {"ComboBoxSStr", "[a", "b]", false},          // "[a=b]" would open a section
        {"ComboBoxSStr", " padded", "", false},
        {"SET", "W", "1200 ", false},
        {"ComboBoxSStr", "", "", false},
        {"SET\r\n", "W", "1", false},
        {" SET", "W", "1", false},
        // A NUL would make the whole file unreadable from the next load.
        {"ComboBoxSStr", QStringLiteral("a") + QChar(u'\0') + "b", "", false},
        {"TxtFontSet", "FontName", QStringLiteral("宋体") + QChar(u'\0'), false},
        {QStringLiteral("S") + QChar(u'\0'), "W", "1", false},
    };
    const IniFile base = parse("[SET]\r\nWindowsMax=4\r\n\r\n[ComboBoxSStr]\r\nold=\r\n\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.section + "|" + c.key + "|" + c.value).toStdString());
        EXPECT_EQ(IniFile::canStore(c.section, c.key, c.value), c.storable);
        IniFile ini = base;
        EXPECT_EQ(ini.writeString(c.section, c.key, c.value), c.storable);
        if (!c.storable) {
            EXPECT_EQ(ini.toBytes(), base.toBytes()); // nothing else changed either
            continue;
        }
        const IniFile back = IniFile::fromBytes(ini.toBytes());
        EXPECT_EQ(back.keyNames(c.section).last(), c.key);
        EXPECT_EQ(back.readString(c.section, c.key, "<default>"), c.value.isEmpty() ? "<default>" : c.value);
        EXPECT_EQ(back.readInteger("SET", "WindowsMax", 0), 4);
        EXPECT_EQ(back.keyNames("ComboBoxSStr").first(), "old");
    }
}

TEST(IniFile, TextWithoutMarkThatIsNotUtf16IsReadByTheAnsiRule)
{
    // A settings file saved as UTF-8 by another editor, with and without the UTF-8 mark.
    const QByteArray utf8 = "[SET]\r\nW=1200\r\n[EditIS]\r\n414243202604040004=0\r\n[ComboBoxSStr]\r\n"
                            "\xE7\xAC\x94\xE8\xAE\xB0=\r\n";
    for (const QByteArray& bytes : {utf8, QByteArray("\xEF\xBB\xBF") + utf8}) {
        const IniFile ini = IniFile::fromBytes(bytes);
        EXPECT_TRUE(ini.understood());
        EXPECT_EQ(ini.sectionNames(), QStringList({"SET", "EditIS", "ComboBoxSStr"}));
        EXPECT_EQ(ini.readString("SET", "W"), "1200");
        EXPECT_EQ(ini.readString("EditIS", "414243202604040004"), "0");
        EXPECT_EQ(ini.keyNames("ComboBoxSStr"), QStringList({QString::fromUtf8("笔记")}));
    }
    // The same in GBK.
    const IniFile gbk = IniFile::fromBytes("[ComboBoxSStr]\r\n\xB1\xCA\xBC\xC7=\r\n");
    EXPECT_EQ(gbk.keyNames("ComboBoxSStr"), QStringList({QString::fromUtf8("笔记")}));
    // UTF-16 without its mark stays UTF-16, also when it holds only one key.
    EXPECT_EQ(IniFile::fromBytes(utf16("[SET]\r\nW=1\r\n", false)).readString("SET", "W"), "1");
    EXPECT_EQ(IniFile::fromBytes(utf16(QString::fromUtf8("[笔]\r\n记=1"), false)).readString(QString::fromUtf8("笔"),
                                                                                           QString::fromUtf8("记")),
              "1");
}

TEST(IniFile, Utf16BigEndianWithItsMarkIsReadAsSuch)
{
    // "[SET]\r\nW=1200\r\n[EditIS]\r\n414243202604040004=0\r\n[Hist]\r\n笔记=\r\n" in UTF-16 BE after FE FF.
    const QString text = QString::fromUtf8("[SET]\r\nW=1200\r\n[EditIS]\r\n414243202604040004=0\r\n[Hist]\r\n笔记=\r\n");
    QByteArray bytes("\xFE\xFF");
    for (const QChar c : text)
        bytes += char(c.unicode() >> 8), bytes += char(c.unicode() & 0xFF);
    const IniFile ini = IniFile::fromBytes(bytes);
    EXPECT_TRUE(ini.understood());
    EXPECT_EQ(ini.sectionNames(), QStringList({"SET", "EditIS", "Hist"}));
    EXPECT_EQ(ini.readString("SET", "W"), "1200");
    EXPECT_EQ(ini.readString("EditIS", "414243202604040004"), "0");
    EXPECT_EQ(ini.keyNames("Hist"), QStringList({QString::fromUtf8("笔记")}));
    // Written back in the file's own form: little-endian after FF FE.
    EXPECT_EQ(ini.toBytes(), toUtf16LeWithBom(QString::fromUtf8("[SET]\r\nW=1200\r\n\r\n[EditIS]\r\n"
                                                                 "414243202604040004=0\r\n\r\n[Hist]\r\n笔记=\r\n\r\n")));
}

// Lines outside any section are ignored like comments: the file is understood, reads give their
// defaults, and the next write rewrites it from what was parsed.
TEST(IniFile, LinesOutsideAnySectionAreIgnoredAndRewrittenAtTheNextWrite)
{
    const QString mark = QStringLiteral("[SET]\r\nVeskVer=V21.03\r\n\r\n");
    struct Case {
        const char* what;
        QByteArray bytes;
        QString after; // the file after the version mark is written, without its byte-order mark
    };
    const Case cases[] = {
        {"empty", QByteArray(), mark},
        {"blank lines", utf16("\r\n  \r\n"), mark},
        {"a lone comment", utf16("; nothing here"), mark},
        {"comments only, without mark", QByteArray("; W=1\r\n;[SET]\r\n"), mark},
        {"keys only", utf16("W=1200\r\nH=800\r\n"), mark},
        {"keys only, without mark", QByteArray("W=1200\r\nVeskVer=V20\r\n"), mark},
        {"keys only, in GBK", QByteArray("\xB1\xCA\xBC\xC7=1\r\n"), mark},
        {"a line of text", utf16(QString::fromUtf8("随便写的一行")), mark},
        {"an unclosed section", utf16("[SET\r\nW=1\r\n"), mark},
        {"keys before a section", utf16("W=1\r\n; c\r\n[SET]\r\nH=2\r\n[X]\r\nk=v"),
         QStringLiteral("[SET]\r\nH=2\r\nVeskVer=V21.03\r\n\r\n[X]\r\nk=v\r\n\r\n")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        IniFile ini = loadedFrom(path, c.bytes);
        EXPECT_TRUE(ini.understood());
        EXPECT_EQ(ini.readString("SET", "W", "640"), "640");
        EXPECT_EQ(ini.readString("SET", "VeskVer"), "");
        ASSERT_TRUE(ini.writeString("SET", "VeskVer", "V21.03"));
        QString error;
        ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
        EXPECT_EQ(readRaw(path), toUtf16LeWithBom(c.after));
    }
}

// Bytes that are no text in any encoding the reader knows give an empty model that is never saved.
TEST(IniFile, BytesThatAreNoTextAreNeverSavedOver)
{
    struct Case2 {
        const char* what;
        QByteArray bytes;
    };
    const Case2 cases[] = {
        {"binary", QByteArray::fromHex("504b0304140000000800")},
        {"binary without a zero byte", QByteArray::fromHex("89504e470d0a1a0aff80fe81")},
        // Decoded with the wrong encoding: NUL characters between the letters.
        {"UTF-16 big-endian without mark", QByteArray::fromHex("005b005300450054005d000d000a0057003d0031000d000a")},
        {"UTF-16 big-endian without mark, with a CJK character",
         QByteArray::fromHex("005b005300450054005d000d000a4e00003d0031000d000a")},
        {"UTF-8 holding a NUL", QByteArray("[SET]\r\nW=1\0\r\n", 13)},
        // Even length, the NUL at an odd offset: the UTF-16 reading is text, but gives no entry.
        {"UTF-8 holding a NUL at an odd offset", QByteArray("[SET]\r\nW=1200\r\nH=80\0\r\n", 22)},
        {"keys only, UTF-16 without mark", utf16("W=1200\r\n", false)},
        {"UTF-16 little-endian holding a NUL", utf16(QStringLiteral("[SET]\r\nW=1") + QChar(u'\0') + "\r\n")},
        {"neither UTF-8 nor GB18030", QByteArray("[SET]\r\nW=\x80\xFF\r\n")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case2& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        IniFile ini = loadedFrom(path, c.bytes);
        EXPECT_FALSE(ini.understood());
        EXPECT_TRUE(ini.sectionNames().isEmpty()); // reads give their defaults
        ini.writeString("SET", "W", "1");
        QString error;
        EXPECT_FALSE(ini.save(path, &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readRaw(path), c.bytes);
    }
}

// UTF-16 with its mark, or without it when it gives entries, is read as it stands: a stray trailing byte is dropped,
// a lone surrogate or a character that looks like a swapped line break stays in its own value, the other entries read
// as written, and a save writes the odd value back so that it reads the same again.
TEST(IniFile, AStrayByteOrALoneSurrogateKeepsTheRestOfTheFile)
{
    const QString lone = QString(QChar(0xDC00));
    const QString text = "[SET]\r\nW=" + lone + "\r\nH=2\r\n";
    QByteArray bigEndian = "\xFE\xFF" + utf16(text, false);
    for (qsizetype i = 2; i + 1 < bigEndian.size(); i += 2)
        std::swap(bigEndian[i], bigEndian[i + 1]);
    const struct {
        const char* what;
        QByteArray bytes;
        QString w;
    } cases[] = {
        {"UTF-16 of an odd length", utf16("[SET]\r\nW=1\r\nH=2\r\n") + 'x', "1"},
        {"UTF-16 with a lone surrogate", utf16(text), lone},
        {"UTF-16 big-endian with a lone surrogate", bigEndian, lone},
        {"UTF-16 without mark of an odd length", utf16("[SET]\r\nW=1\r\nH=2\r\n", false) + 'x', "1"},
        {"UTF-16 without mark with a lone surrogate", utf16(text, false), lone},
        {"UTF-16 without mark holding U+0D00", utf16(QStringLiteral("[SET]\r\nW=a") + QChar(0x0D00) + "\r\nH=2\r\n", false),
         QStringLiteral("a") + QChar(0x0D00)},
        {"UTF-16 without mark holding U+0A00", utf16(QStringLiteral("[SET]\r\nW=") + QChar(0x0A00) + "\r\nH=2\r\n", false),
         QString(QChar(0x0A00))},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        IniFile ini = loadedFrom(path, c.bytes);
        EXPECT_TRUE(ini.understood());
        EXPECT_EQ(ini.readString("SET", "W"), c.w);
        EXPECT_EQ(ini.keyNames("SET").size(), 2);
        ASSERT_TRUE(ini.writeString("SET", "L1", lone + "x"));
        QString error;
        ASSERT_TRUE(ini.save(path, &error)) << error.toStdString();
        IniFile again;
        ASSERT_TRUE(IniFile::load(path, again));
        EXPECT_TRUE(again.understood());
        EXPECT_EQ(again.readString("SET", "W"), c.w);
        EXPECT_EQ(again.readString("SET", "L1"), lone + "x");
    }
}

TEST(IniFile, LookupsIgnoreCaseAfterEdits)
{
    IniFile ini = parse("[A]\r\nx=1\r\ny=2\r\nz=3\r\n\r\n[b]\r\nk=v\r\n");
    ini.deleteKey("a", "X");
    EXPECT_EQ(ini.readString("A", "y"), "2");
    EXPECT_EQ(ini.readString("a", "Z"), "3");
    ini.eraseSection("A");
    EXPECT_EQ(ini.readString("B", "K"), "v");
    EXPECT_TRUE(ini.writeString("B", "K", "w"));
    EXPECT_EQ(ini.keyNames("b"), QStringList({"k"}));
    EXPECT_EQ(ini.readString("b", "k"), "w");
    EXPECT_TRUE(ini.writeString("a", "new", "1"));
    EXPECT_EQ(ini.sectionNames(), QStringList({"b", "a"}));
}
