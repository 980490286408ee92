/*
 * Moves page settings between PageSettings values and the main window's page set-up controls, and
 * reads or writes page text scheme files for them. Every control is looked up by name on each
 * call, and a missing one is skipped. TextSchemeFile is the entry point: mode 0 loads a file into
 * the controls through readInto, and mode 1 collects currentPageSettings and saves it. The Tag of
 * ComboBox1 is shared state: readInto holds it at 0 while it fills the controls and sets it to 1
 * only at the end, and schemeLoaded reports it. BuildNoteHtml builds a page from the controls'
 * current values.
 */
#include "editor/PageSetupControls.h"

#include "editor/NoteHtml.h"
#include "editor/TabSetAccess.h"
#include "editor/TextScheme.h"
#include "platform/browser/TColor.h"
#include "platform/core/Component.h"
#include "platform/core/FileHelpers.h"
#include "storage/FileHelpers.h"
#include "storage/MainForm.h"
#include "storage/gui/Dialogs.h"

#include <QComboBox>
#include <QFontInfo>
#include <QImageReader>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabBar>
#include <QWidget>

namespace editor {

namespace {

// Dynamic property names under which the swatch and the font button keep their colour numbers; the
// palette only shows the colour.
const char kColorProperty[] = "Color";
const char kFontColorProperty[] = "FontColor";
const char* const kMarginBoxes[] = {"ComboBox1", "ComboBox2", "ComboBox3", "ComboBox4", "ComboBox5"};

template <class T>
T* control(const char* name)
{
    return storage::mainComponent<T>(name);
}

// A missing box yields the fallback, which lets currentPageSettings keep the PageSettings default
// for that field.
QString boxText(const char* name, const QString& fallback)
{
    const QComboBox* box = control<QComboBox>(name);
    return box ? box->currentText() : fallback;
}

void setBoxText(const char* name, const QString& text)
{
    if (QComboBox* box = control<QComboBox>(name)) {
        // An editable box shows any text, even one not in its list; a fixed box only moves to a
        // matching item and otherwise keeps its text.
        if (box->isEditable())
            box->setEditText(text);
        else
            box->setCurrentText(text);
    }
}

// The file of target "1"; empty when nothing is to be read or written.
QString selectedSchemeFile()
{
    // Gives no file when there is no tab bar, when no tab is selected, or when the index is out of
    // range.
    QTabBar* tabs = control<QTabBar>("TabSetSetTXTFA");
    const int index = tabIndex(tabs);
    if (!tabs || index < 0 || index >= tabs->count())
        return {};
    if (index == 0)
        return defaultSchemeFile();
    const QString name = tabs->tabText(index);
    if (!isValidSchemeName(name))
        return {};
    const QString path = userSchemeFile(name);
    // A user scheme whose size text is "0" counts as absent, so nothing is read from it or written
    // to it.
    return storage::FileSizeText(0, path) == QLatin1String("0") ? QString() : path;
}

void readInto(const QString& path)
{
    // Filling the boxes below emits their change signals; with the guard at 0, schemeLoaded is
    // false and storeScheme writes nothing back while the file is half loaded.
    QObject* guard = control<QObject>("ComboBox1");
    platform::setTag(guard, 0);
    PageSettings s;
    QString error;
    if (!loadTextSchemeFile(path, s, &error)) {
        storage::ShowInfo(error);
        return;
    }
    // The five texts are kept in the same order as kMarginBoxes: left, right, top, bottom, line
    // height.
    const QString texts[] = {s.left, s.right, s.top, s.bottom, s.lineHeight};
    for (int i = 0; i < 5; ++i)
        setBoxText(kMarginBoxes[i], texts[i]);
    setSwatchColour(control<QWidget>("LabelBJse1"), s.backgroundColour);

    QLabel* preview = control<QLabel>("ImageBJtu1");
    // The path goes into the Hint even when the file is missing; then no picture is loaded and
    // nothing is reported.
    platform::setHint(preview, s.backgroundPicture);
    if (!s.backgroundPicture.isEmpty() && platform::fileExists(s.backgroundPicture) && preview
        && !showPreviewPicture(preview, s.backgroundPicture)) {
        storage::ShowInfo(QImageReader(s.backgroundPicture).errorString() + QStringLiteral("\r\r")
                          + s.backgroundPicture);
        return; // the rest keeps its values; the guard stays 0
    }

    QRadioButton* byColour = control<QRadioButton>("RadioButtonBJSe");
    QRadioButton* byPicture = control<QRadioButton>("RadioButtonBJTu");
    {
        // Blocking the radios keeps their toggled handlers from running here, since they could
        // open a colour or picture dialog in the middle of a load.
        const QSignalBlocker blockColour(byColour);
        const QSignalBlocker blockPicture(byPicture);
        resolveBackground(s);
        if (byPicture)
            byPicture->setChecked(s.byPicture);
        if (byColour)
            byColour->setChecked(s.byColour);
    }

    if (QWidget* fontButton = control<QWidget>("SpeedButtonPageFont")) {
        QFont font = fontButton->font();
        font.setFamily(s.fontName);
        // A size of 0 or less keeps the size the button already has.
        if (s.fontSize > 0)
            font.setPixelSize(s.fontSize);
        fontButton->setFont(font);
        setFontColour(fontButton, s.fontColour);
    }
    platform::setTag(guard, 1);
}

} // namespace

int swatchColour(const QWidget* swatch)
{
    const QVariant v = swatch ? swatch->property(kColorProperty) : QVariant();
    // With no swatch, or no colour stored on it, the result is the same white default that
    // PageSettings uses.
    return v.isValid() ? v.toInt() : 16777215;
}

void setSwatchColour(QWidget* swatch, int colour)
{
    if (!swatch)
        return;
    swatch->setProperty(kColorProperty, colour);
    // A QLabel paints no background of its own until autofill is on; without it, the Window colour
    // set below would not show.
    swatch->setAutoFillBackground(true);
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, platform::colorFromTColor(colour));
    swatch->setPalette(palette);
}

int fontColour(const QWidget* fontButton)
{
    const QVariant v = fontButton ? fontButton->property(kFontColorProperty) : QVariant();
    return v.isValid() ? v.toInt() : 0;
}

void setFontColour(QWidget* fontButton, int colour)
{
    if (!fontButton)
        return;
    fontButton->setProperty(kFontColorProperty, colour);
    QPalette palette = fontButton->palette();
    palette.setColor(QPalette::ButtonText, platform::colorFromTColor(colour));
    fontButton->setPalette(palette);
}

int pageFontSize(const QWidget* fontButton)
{
    if (!fontButton)
        return PageSettings().fontSize;
    const int pixels = fontButton->font().pixelSize();
    // For example, a 12 pt font at 96 dpi has a pixelSize of -1, and QFontInfo gives 16.
    return pixels > 0 ? pixels : QFontInfo(fontButton->font()).pixelSize(); // a font given in points
}

bool showPreviewPicture(QLabel* preview, const QString& path)
{
    QImageReader reader(path);
    // The format is read from the file's content, so a picture whose extension does not match its
    // format still loads.
    reader.setDecideFormatFromContent(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    preview->setScaledContents(true);
    preview->setPixmap(QPixmap::fromImage(image));
    return true;
}

// Returns false when ComboBox1 is missing, which stops every automatic store.
bool schemeLoaded() { return platform::tag(control<QObject>("ComboBox1")) == 1; }

PageSettings currentPageSettings()
{
    PageSettings s;
    s.left = boxText("ComboBox1", s.left);
    s.right = boxText("ComboBox2", s.right);
    s.top = boxText("ComboBox3", s.top);
    s.bottom = boxText("ComboBox4", s.bottom);
    s.lineHeight = boxText("ComboBox5", s.lineHeight);
    if (const QWidget* swatch = control<QWidget>("LabelBJse1"))
        s.backgroundColour = swatchColour(swatch);
    s.backgroundPicture = platform::hint(control<QObject>("ImageBJtu1"));
    if (const QRadioButton* r = control<QRadioButton>("RadioButtonBJSe"))
        s.byColour = r->isChecked();
    if (const QRadioButton* r = control<QRadioButton>("RadioButtonBJTu"))
        s.byPicture = r->isChecked();
    if (const QWidget* fontButton = control<QWidget>("SpeedButtonPageFont")) {
        s.fontName = fontButton->font().family();
        s.fontSize = pageFontSize(fontButton);
        s.fontColour = fontColour(fontButton);
    }
    return s;
}

void TextSchemeFile(int mode, const QString& target)
{
    // Target "1" means the scheme of the selected tab; an empty result ends the call. A mode other
    // than 0 or 1 does nothing.
    const QString path = target == QLatin1String("1") ? selectedSchemeFile() : target;
    if (path.isEmpty())
        return;
    if (mode == 0) {
        readInto(path);
    } else if (mode == 1) {
        const PageSettings settings = currentPageSettings();
        QString error;
        if (saveTextSchemeFile(path, settings, &error))
            return;
        storage::ShowInfo(error);
        // A refused change is taken back, so that the panel and the pages it builds show what is stored.
        if (unstorableSchemeText(settings))
            readInto(path);
    }
}

QByteArray BuildNoteHtml(const QByteArray& bodyUtf8)
{
    QTabBar* tabs = control<QTabBar>("TabSetSetTXTFA");
    // Setting tab 0 emits currentChanged, and the panel's handler then reads that scheme into the
    // controls before they are read below.
    if (tabs && tabs->count() > 0 && tabIndex(tabs) < 0)
        setTabIndex(tabs, 0);
    return buildNoteHtml(currentPageSettings(), bodyUtf8);
}

} // namespace editor
