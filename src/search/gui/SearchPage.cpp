#include "search/gui/SearchPage.h"

#include "platform/core/Text.h"

#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/tree/VirtualTree.h"
#include "search/HitKind.h"
#include "search/LibrarySearch.h"
#include "search/SearchQuery.h"
#include "search/gui/AddSearchHit.h"
#include "search/gui/FindWordInNote.h"
#include "search/gui/PageSearchSink.h"
#include "search/gui/RememberInCombo.h"
#include "search/gui/SearchTreeTitles.h"
#include "storage/MainForm.h"
#include "storage/RecordField.h"
#include "storage/SettingKeys.h"
#include "storage/SettingValue.h"
#include "storage/gui/ApplyLanguage.h"
#include "storage/gui/BusyCursor.h"
#include "storage/gui/Dialogs.h"
#include "storage/gui/TabIndex.h"
#include "trees/NodeRecord.h"

#if __has_include("trees/gui/NoteLocator.h")
#include "trees/gui/NoteLocator.h"
#define SEARCH_HAS_NOTE_LOCATOR 1
#endif

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabBar>

#include <exception>

namespace search {

namespace {

constexpr int kSearchPageTab = 5;
constexpr int kTextSearchType = 1;

SearchPage::NoteLocator& noteLocator()
{
    static SearchPage::NoteLocator locator;
    return locator;
}

SearchPage::ErrorReporter& errorReporter()
{
    static SearchPage::ErrorReporter reporter;
    return reporter;
}

void locateNote(const QString& libraryId, const QString& noteId)
{
    if (noteLocator()) {
        noteLocator()(libraryId, noteId);
        return;
    }
#ifdef SEARCH_HAS_NOTE_LOCATOR
    trees::LocateNote(1, libraryId, storage::mainComponent<platform::VirtualTree>("TreeBJ"), 1, noteId);
#else
    Q_UNUSED(libraryId);
    Q_UNUSED(noteId);
#endif
}

void reportError(const QString& message)
{
    if (errorReporter()) {
        errorReporter()(message);
        return;
    }
    QMessageBox::critical(qobject_cast<QWidget*>(storage::ZI2020Main()), storage::applicationTitle(), message);
}

template <class T>
T* component(QMainWindow* main, const char* name)
{
    return main->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

void SearchPage::setNoteLocator(NoteLocator locator) { noteLocator() = std::move(locator); }

void SearchPage::setErrorReporter(ErrorReporter reporter) { errorReporter() = std::move(reporter); }

SearchPage::SearchPage(QMainWindow* main) : QObject(main)
{
    setObjectName(QStringLiteral("SearchPage"));
    m_query = component<QComboBox>(main, "ComboBoxSStr");
    m_scope = component<QComboBox>(main, "ComboBoxSSFW");
    m_type = component<QComboBox>(main, "ComboBoxSSLX");
    m_ok = component<QAbstractButton>(main, "ButtonSSok");
    m_no = component<QAbstractButton>(main, "ButtonSSno");
    m_label = component<QLabel>(main, "LabelSS");
    m_results = component<platform::VirtualTree>(main, "TreeSS");
    m_tags = component<platform::VirtualTree>(main, "TreeBQ");
    m_favourites = component<platform::VirtualTree>(main, "TreeShouCang");
    if (m_query)
        m_query->setMaxVisibleItems(20);
    if (m_results) {
        if (!m_results->onGetText) {
            m_results->setColumns({{QString(), 189}, {QString(), 22}, {QString(), 23}}, 0);
            m_results->setHeaderShown(false);
            m_results->setRootIsDecorated(false);
        }
        m_results->setEditable(false);
        bindResultTreeEvents(m_results);
    }
    setIdle();
}

void SearchPage::restoreSettings()
{
    const platform::IniFile settings = storage::loadSettingsFile();
    auto restoreIndex = [&](QComboBox* box, const storage::SettingKey& key, int defaultValue) {
        if (!box)
            return;
        const int index = settings.readInteger(key.sectionName(), key.keyName(), defaultValue);
        const QSignalBlocker block(box);
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    restoreIndex(m_scope, storage::settings::SSFW, storage::settings::kSSFWDefault);
    restoreIndex(m_type, storage::settings::SSLX, storage::settings::kSSLXDefault);
    if (m_scope)
        m_scope->setEnabled(false); // shown and kept, never used
    if (m_query) {
        const QSignalBlocker block(m_query);
        restoreComboHistory(m_query);
    }
}

void SearchPage::connectHandlers()
{
    if (m_ok)
        connect(m_ok, &QAbstractButton::clicked, this, &SearchPage::ButtonSSokClick);
    if (m_no)
        connect(m_no, &QAbstractButton::clicked, this, &SearchPage::ButtonSSnoClick);
    if (m_scope)
        connect(m_scope, &QComboBox::currentIndexChanged, this, &SearchPage::ComboBoxSSFWChange);
    if (m_type)
        connect(m_type, &QComboBox::currentIndexChanged, this, &SearchPage::ComboBoxSSLXChange);
    if (m_results) {
        QPointer<SearchPage> self(this);
        m_results->onColumnClick = [self](platform::VirtualTree*, int column, Qt::MouseButton button) {
            if (self && button == Qt::LeftButton)
                self->TreeSSColumnClick(column);
        };
    }
}

void SearchPage::setIdle()
{
    if (m_ok)
        m_ok->setEnabled(true);
    if (m_no)
        m_no->setEnabled(false);
    if (m_type)
        m_type->setEnabled(true);
    if (m_scope)
        m_scope->setEnabled(false);
}

void SearchPage::ButtonSSokClick()
{
    if (m_searching)
        return;
    m_searching = true;
    // Waiting events run during the search: this page, or the whole window, may go meanwhile.
    QPointer<SearchPage> self(this);
    bool failed = false;
    QString error;
    try {
        runSearch();
    } catch (const std::exception& e) {
        failed = true;
        error = QString::fromUtf8(e.what());
    } catch (...) {
        failed = true;
    }
    if (!self)
        return;
    m_searching = false;
    setIdle();
    if (failed)
        reportError(error);
}

void SearchPage::runSearch()
{
    if (m_ok)
        m_ok->setEnabled(false);
    if (m_no)
        m_no->setEnabled(true);
    if (m_type)
        m_type->setEnabled(false);
    if (m_scope)
        m_scope->setEnabled(false);
    platform::setTag(m_no, 0);

    const QString query = platform::trimBlanks(m_query ? m_query->currentText() : QString());
    if (query.isEmpty())
        return;
    RememberInCombo(query, m_query);
    QStringList terms;
    const int mode = SplitQuery(query, terms);
    if (terms.isEmpty())
        return;
    platform::setHint(m_label, terms.first());

    if (m_results) {
        m_results->store().clear();
        m_results->viewport()->repaint();
    }
    const storage::BusyCursor cursor;
    // Copies: the page may go while events run.
    const QPointer<platform::VirtualTree> results = m_results;
    const QPointer<QAbstractButton> stop = m_no;
    const QPointer<platform::VirtualTree> favourites = m_favourites;
    const int searchType = m_type ? m_type->currentIndex() : -1;
    {
        PageSearchSink titles(results, stop, PageSearchSink::Pump::OnlyWhenAsked);
        SearchTreeTitles(m_tags, terms, mode, titles);
        SearchTreeTitles(favourites, terms, mode, titles);
    }
    PageSearchSink libraries(results, stop, PageSearchSink::Pump::AfterEachRow);
    if (!libraries.stopRequested())
        SearchAllLibraries(searchType, terms, mode, libraries);
}

void SearchPage::ButtonSSnoClick() { platform::setTag(m_no, 1); }

void SearchPage::TreeSSColumnClick(int column)
{
    if (!m_results)
        return;
    m_results->setFocus();
    const trees::NoteNodeData* record = trees::findRecord(m_results->store().focusedNode());
    if (!record)
        return;
    // The row may be freed while the note is located (a new search clears the tree): work on a copy.
    const trees::NoteNodeData row = *record;
    QPointer<SearchPage> self(this);
    {
        const editor::MainRedrawFreeze freeze;
        openHit(row.XID, row.ID);
        if (auto* tabs = storage::mainComponent<QTabBar>("TabSetTL"))
            storage::selectTabFiring(tabs, kSearchPageTab);
    }
    if (!self)
        return;
    if (column == 1) {
        const auto key = hitKindMessage(hitKindOf(row.ModifyTime));
        const QString text = key ? storage::languageText(*key) : QString();
        if (!text.isEmpty())
            storage::ShowInfo(text);
    } else if (column == 2) {
        FindWordInActiveNote(platform::hint(m_label));
    }
}

void SearchPage::openHit(const QString& xid, const QString& id)
{
    const QString libraryId = storage::RecordField(storage::recordSeparator(), xid, 1, QStringLiteral("NULL"));
    const QString noteId = storage::RecordField(QStringLiteral("-"), id, 1, QStringLiteral("NULL"));
    locateNote(libraryId, noteId);
}

void SearchPage::ComboBoxSSFWChange()
{
    if (m_scope)
        storage::writeSetting(storage::settings::SSFW, QString::number(m_scope->currentIndex()));
}

void SearchPage::ComboBoxSSLXChange()
{
    if (m_type)
        storage::writeSetting(storage::settings::SSLX, QString::number(m_type->currentIndex()));
}

} // namespace search
