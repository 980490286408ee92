/*
 * Loads the language file once per form and walks every named descendant, maps each to a class
 * name and from that to a section whose caption and hint keys are built from the object's name.
 * Texts that are empty in the file leave the built-in ones as they are. The main window then gets
 * extra setup from the same loaded file: tab names and combo box items come from key names, so
 * their order follows the file, and the title strings are built from LabelTI.
 */
#include "storage/gui/ApplyLanguage.h"

#include "platform/core/Component.h"
#include "storage/ProgramVersion.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/TabIndex.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace storage {

namespace {

const QString kMainFormName = QStringLiteral("ZI2020Main");

struct ClassTexts {
    const char* vclClass;
    const char* section;
    bool hasHint;
};

// Plain buttons, speed buttons and radio buttons share one section; labels and radio buttons are
// read without a hint key.
constexpr ClassTexts kClassTable[] = {
    {"TAction", lang::kActions, true},  {"TMenuItem", lang::kMenu, true},     {"TButton", lang::kButtons, true},
    {"TSpeedButton", lang::kButtons, true}, {"TLabel", lang::kLabels, false}, {"TRadioButton", lang::kButtons, false},
};

// Exact string match; an empty class name matches nothing and gives null.
const ClassTexts* textsFor(const QString& vclClass)
{
    for (const ClassTexts& t : kClassTable) {
        if (vclClass == QLatin1String(t.vclClass))
            return &t;
    }
    return nullptr;
}

// Tried from the most specific setter down; any other object gets a "text" property, which Qt adds
// as a dynamic property when the class declares none.
void setCaption(QObject* c, const QString& text)
{
    if (auto* a = qobject_cast<QAction*>(c))
        a->setText(text);
    else if (auto* m = qobject_cast<QMenu*>(c))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(c))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(c))
        l->setText(text);
    else
        c->setProperty("text", text);
}

// What an action shows as tool tip when it was given none: its text without mnemonics and ellipsis.
QString defaultToolTip(QString text)
{
    // Example: "&Open..." loses the ellipsis and the mnemonic mark and gives "Open"; "&&" stays as
    // one "&".
    text.remove(QStringLiteral("..."));
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            if (i + 1 < text.size() && text.at(i + 1) == u'&')
                out += u'&', ++i;
            continue;
        }
        out += text.at(i);
    }
    return out.trimmed();
}

// An action whose tool tip differs from the one derived from its text counts as hinted, so a tool
// tip set on purpose is not replaced by the caption.
bool hasOwnHint(const QObject* c)
{
    if (!platform::hint(c).isEmpty())
        return true;
    if (auto* a = qobject_cast<const QAction*>(c))
        return !a->toolTip().isEmpty() && a->toolTip() != defaultToolTip(a->text());
    return false;
}

void fillFromKeys(QComboBox* box, const QStringList& items)
{
    if (!box)
        return;
    // Signals are blocked so that clearing and filling fire no index-change handlers.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(items);
}

void applyMainWindowExtras(QWidget* form, const platform::IniFile& language)
{
    for (QToolButton* b : form->findChildren<QToolButton*>()) {
        if (componentClass(b) == QLatin1String("TSpeedButton"))
            b->setAutoRaise(true);
    }

    if (auto* tabs = form->findChild<QTabBar*>(QStringLiteral("TabSetTL"))) {
        {
            const QSignalBlocker blocker(tabs);
            // Tabs are removed from the end so the indexes left stay valid while the count drops.
            while (tabs->count() > 0)
                tabs->removeTab(tabs->count() - 1);
            for (const QString& name : language.keyNames(QLatin1String(lang::kTabTool)))
                tabs->addTab(name);
        }
        // Selected after the blocker is gone, so the tab's change handlers run.
        if (tabs->count() > 0)
            selectTabFiring(tabs, 0);
    }

    QLabel* title = form->findChild<QLabel*>(QStringLiteral("LabelTI"));
    const QString titleText = title ? title->text() : QString();
    // The label's text is read before the window caption overwrites it below, so both titles start
    // from its original caption.
    const QString appTitle = titleText + QLatin1String(kProductTag) + QLatin1String(kVersionText);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("Title", appTitle);
    if (QObject* tray = form->findChild<QObject*>(QStringLiteral("TrayIcon1")))
        platform::setHint(tray, appTitle);

    form->setWindowTitle(titleText + u' ' + QLatin1String(kVersionText));
    if (title)
        title->setText(form->windowTitle());

    fillFromKeys(form->findChild<QComboBox*>(QStringLiteral("ComboBoxSSFW")),
                 language.keyNames(QLatin1String(lang::kSSFW)));
    fillFromKeys(form->findChild<QComboBox*>(QStringLiteral("ComboBoxSSLX")),
                 language.keyNames(QLatin1String(lang::kSSLX)));
}

} // namespace

QString componentClass(const QObject* c)
{
    if (!c)
        return QString();
    // A marked property wins; this is how menu items count as "TMenuItem" although they are
    // QActions.
    const QVariant marked = c->property(kVclClassProperty);
    if (marked.isValid())
        return marked.toString();
    // The exact class name is compared, so a subclass of QPushButton maps to nothing.
    const QLatin1String name(c->metaObject()->className());
    if (name == QLatin1String("QAction"))
        return QStringLiteral("TAction");
    if (name == QLatin1String("QPushButton"))
        return QStringLiteral("TButton");
    if (name == QLatin1String("QToolButton"))
        return QStringLiteral("TSpeedButton");
    if (name == QLatin1String("QLabel"))
        return QStringLiteral("TLabel");
    if (name == QLatin1String("QRadioButton"))
        return QStringLiteral("TRadioButton");
    return QString();
}

void markMenuItem(QObject* action)
{
    if (action)
        action->setProperty(kVclClassProperty, QStringLiteral("TMenuItem"));
}

QString applicationTitle()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? app->property("Title").toString() : QString();
}

void ApplyLanguage(QWidget* form)
{
    if (!form)
        return;
    const platform::IniFile language = loadLanguageFile();
    // findChildren is recursive, so components nested in panels are reached too; unnamed objects
    // are skipped because the keys come from the name.
    for (QObject* c : form->findChildren<QObject*>()) {
        const QString name = c->objectName();
        if (name.isEmpty())
            continue;
        const QString vclClass = componentClass(c);
        const ClassTexts* texts = textsFor(vclClass);
        if (!texts)
            continue;
        const QString section = QLatin1String(texts->section);
        const QString cap = language.readString(section, name + QLatin1String(lang::kCaption));
        const QString hint = texts->hasHint ? language.readString(section, name + QLatin1String(lang::kHint)) : QString();
        if (!cap.isEmpty())
            setCaption(c, cap);
        if (!hint.isEmpty())
            platform::setHint(c, hint);
        else if (vclClass == QLatin1String("TAction") && !cap.isEmpty() && !hasOwnHint(c))
            platform::setHint(c, cap);
    }
    if (form->objectName() == kMainFormName)
        applyMainWindowExtras(form, language);
}

} // namespace storage
