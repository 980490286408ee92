/*
 * Drives the main window's search page. The constructor finds the widgets by name and sets up the
 * result tree; restoreSettings and connectHandlers follow. The search button runs runSearch. It
 * records the query, splits it into terms and clears the results. It then fills them through a
 * PageSearchSink, from the tag and favourite trees first and then the libraries. Stop only sets
 * the stop button's Tag, which the sink reads while events run. Column clicks on a row locate its
 * note. The note locator and error reporter are statics shared by every page.
 */
#include "search/gui/SearchPage.h"

#include "platform/core/Text.h"

#include "editor/document/WindowHelpers.h"
#include "platform/core/Component.h"
#include "platform/desktop/MessageBox.h"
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

#include <QAbstractButton>
#include <QIcon>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QMetaMethod>
#include <QToolButton>
#include <QTabBar>

#include <exception>
#include <utility>

namespace search {

namespace {

constexpr int kSearchPageTab = 5;
constexpr int kTextSearchType = 1;

// Empty until setNoteLocator gives it a function; until then locateNote does nothing.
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
    if (noteLocator())
        noteLocator()(libraryId, noteId);
}

void reportError(const QString& message)
{
    // A reporter that was set takes every message; without one, the message is shown in a modal
    // critical box over the main window.
    if (errorReporter()) {
        errorReporter()(message);
        return;
    }
    platform::MessageBox box(QMessageBox::Critical, storage::applicationTitle(), message, QMessageBox::Ok,
                             qobject_cast<QWidget*>(storage::ZI2020Main()));
    box.exec();
}

QString messageOf(std::exception_ptr error)
{
    try {
        // An exception not derived from std::exception gives an empty message.
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

// Runs fn; an error it throws is shown, never passed on.
template <class Fn>
void reportErrorOf(Fn&& fn)
{
    try {
        fn();
    } catch (...) {
        reportError(messageOf(std::current_exception()));
    }
}

template <class T>
T* component(QMainWindow* main, const char* name)
{
    return main->findChild<T*>(QString::fromLatin1(name));
}

// Picture `index` of the main window's ImageList1; a null icon without one.
QIcon mainImage(QMainWindow* main, int index)
{
    QIcon icon;
    if (QObject* list = main->findChild<QObject*>(QStringLiteral("ImageList1")))
        QMetaObject::invokeMethod(list, "icon", Qt::DirectConnection, Q_RETURN_ARG(QIcon, icon), Q_ARG(int, index));
    return icon;
}

// The main window's own handler of that name (the published handlers forward to the page), if it has one.
QMetaMethod mainHandler(QObject* main, const char* signature)
{
    // The signature must be normalized, as in "ButtonSSokClick()"; an unknown one gives an invalid
    // method, which makes the caller use the page's own slot.
    const int index = main->metaObject()->indexOfSlot(signature);
    return index < 0 ? QMetaMethod() : main->metaObject()->method(index);
}

constexpr int kStopImage = 7;
constexpr int kSearchImage = 10;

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
    if (m_ok)
        m_ok->setIcon(mainImage(main, kSearchImage));
    if (m_no)
        m_no->setIcon(mainImage(main, kStopImage));
    // Only tool buttons are changed; other button types keep their own layout.
    for (auto* button : {m_ok.data(), m_no.data()})
        if (auto* tool = qobject_cast<QToolButton*>(button))
            tool->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (m_results) {
        // Columns, header and decoration are set only on a tree with no text callback yet, so a
        // tree set up elsewhere keeps its layout.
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
        // A stored index outside the box gives -1: for example, 3 for a box of two items, or any
        // index before the lists are filled. Signals are blocked so the change handlers do not
        // write the value back.
        box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    };
    restoreIndex(m_scope, storage::settings::SSFW, storage::settings::kSSFWDefault);
    restoreIndex(m_type, storage::settings::SSLX, storage::settings::kSSLXDefault);
    if (m_scope)
        m_scope->setEnabled(false); // shown and kept, never used
    if (m_query) {
        const QSignalBlocker block(m_query);
        // Blocked so that filling the list fires no handler.
        restoreComboHistory(m_query);
    }
}

void SearchPage::connectHandlers()
{
    // Bound to the main window's published handlers where it has them, else to the page's own.
    QObject* main = parent();
    auto bind = [&](QObject* sender, const QMetaMethod& signal, const char* handler) {
        if (!sender)
            return;
        const QMetaMethod forwarder = mainHandler(main, handler);
        // The main window's forwarder takes the signal when it publishes one; otherwise the page's
        // slot of the same signature does.
        if (forwarder.isValid())
            connect(sender, signal, main, forwarder);
        else
            connect(sender, signal, this, slotMethod(handler));
    };
    const QMetaMethod clicked = QMetaMethod::fromSignal(&QAbstractButton::clicked);
    const QMetaMethod indexChanged = QMetaMethod::fromSignal(&QComboBox::currentIndexChanged);
    bind(m_ok, clicked, "ButtonSSokClick()");
    bind(m_no, clicked, "ButtonSSnoClick()");
    bind(m_scope, indexChanged, "ComboBoxSSFWChange()");
    bind(m_type, indexChanged, "ComboBoxSSLXChange()");
    if (m_results) {
        QPointer<SearchPage> self(this);
        const QPointer<QObject> forwarder = mainHandler(main, "TreeSSColumnClick(int)").isValid() ? main : nullptr;
        // The column click is a callback, not a signal, so it is bound by hand. The QPointers keep
        // it from reaching a destroyed page or window, and clicks of any button but the left are
        // ignored.
        m_results->onColumnClick = [self, forwarder](platform::VirtualTree*, int column, Qt::MouseButton button) {
            if (!self || button != Qt::LeftButton)
                return;
            if (forwarder)
                QMetaObject::invokeMethod(forwarder, "TreeSSColumnClick", Qt::DirectConnection, Q_ARG(int, column));
            else
                self->TreeSSColumnClick(column);
        };
    }
}

QMetaMethod SearchPage::slotMethod(const char* signature) const
{
    // For a signature that is not a slot, indexOfSlot gives -1 and method(-1) an invalid method,
    // so the connect made with it fails.
    return metaObject()->method(metaObject()->indexOfSlot(signature));
}

void SearchPage::setIdle()
{
    if (m_ok)
        m_ok->setEnabled(true);
    if (m_no)
        m_no->setEnabled(false);
    if (m_type)
        m_type->setEnabled(true);
    // The scope box stays disabled when idle as well.
    if (m_scope)
        m_scope->setEnabled(false);
}

void SearchPage::ButtonSSokClick()
{
    // A click that comes in while events run during a search is ignored, so searches never nest.
    if (m_searching)
        return;
    m_searching = true;
    // Waiting events run during the search: this page, or the whole window, may go meanwhile.
    QPointer<SearchPage> self(this);
    std::exception_ptr error;
    try {
        runSearch();
    } catch (...) {
        error = std::current_exception();
    }
    // If the page was destroyed during the search, nothing more is touched and no error is shown.
    if (!self)
        return;
    m_searching = false;
    setIdle();
    // The history's write error first: the search went on after it.
    const std::exception_ptr history = std::exchange(m_historyError, nullptr);
    if (history)
        reportError(messageOf(history));
    if (error)
        reportError(messageOf(error));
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
    // The stop flag is cleared before anything else, so a Stop click from an earlier search cannot
    // end this one.
    platform::setTag(m_no, 0);

    const QString query = platform::trimBlanks(m_query ? m_query->currentText() : QString());
    // An empty query returns with the buttons in their searching state; ButtonSSokClick sets them
    // idle again.
    if (query.isEmpty())
        return;
    // A history that cannot be saved does not stop the search; it is reported when the search ends.
    try {
        RememberInCombo(query, m_query);
    } catch (...) {
        m_historyError = std::current_exception();
    }
    QStringList terms;
    const int mode = SplitQuery(query, terms);
    if (terms.isEmpty())
        return;
    // The first term is kept as the label's hint; a later click on column 2 reads it back as the
    // find word.
    platform::setHint(m_label, terms.first());

    if (m_results) {
        m_results->store().clear();
        // Repainted at once so the old rows are gone before the search starts running events.
        m_results->viewport()->repaint();
    }
    const storage::BusyCursor cursor;
    // Copies: the page may go while events run.
    const QPointer<platform::VirtualTree> results = m_results;
    const QPointer<QAbstractButton> stop = m_no;
    const QPointer<platform::VirtualTree> favourites = m_favourites;
    const int searchType = m_type ? m_type->currentIndex() : -1;
    PageSearchSink sink(results, stop);
    // Tag titles first, then favourite titles; the library search is skipped when a stop was asked
    // for during the title searches.
    SearchTreeTitles(m_tags, terms, mode, sink);
    SearchTreeTitles(favourites, terms, mode, sink);
    if (!sink.stopRequested())
        SearchAllLibraries(searchType, terms, mode, sink);
}

// Only sets the flag; the running search sees it at its next stop test, after events have run.
void SearchPage::ButtonSSnoClick() { platform::setTag(m_no, 1); }

void SearchPage::TreeSSColumnClick(int column)
{
    if (!m_results)
        return;
    m_results->setFocus();
    // The row acted on is the focused node, not necessarily the one clicked.
    const trees::NoteNodeData* record = trees::findRecord(m_results->store().focusedNode());
    if (!record)
        return;
    // The row may be freed while the note is located (a new search clears the tree): work on a copy.
    const trees::NoteNodeData row = *record;
    QPointer<SearchPage> self(this);
    {
        // Redraw stays frozen while the note is located and the tab switched, until the freeze
        // leaves scope at the closing brace.
        const editor::MainRedrawFreeze freeze;
        openHit(row.XID, row.ID);
        if (auto* tabs = storage::mainComponent<QTabBar>("TabSetTL"))
            storage::selectTabFiring(tabs, kSearchPageTab);
    }
    if (!self)
        return;
    if (column == 1) {
        // Column 1 shows the kind's message in the current language; a kind without a message, or
        // an empty text, shows nothing.
        const auto key = hitKindMessage(hitKindOf(row.ModifyTime));
        const QString text = key ? storage::languageText(*key) : QString();
        if (!text.isEmpty())
            storage::ShowInfo(text);
    } else if (column == 2) {
        // Column 2 takes the first term kept in the label's hint as the word to find.
        FindWordInActiveNote(platform::hint(m_label));
    }
}

void SearchPage::openHit(const QString& xid, const QString& id)
{
    // The library id is field 1 of XID split by the record separator, and the note id is field 1
    // of ID split by "-". Each call passes "NULL" as its fallback.
    const QString libraryId = storage::RecordField(storage::recordSeparator(), xid, 1, QStringLiteral("NULL"));
    const QString noteId = storage::RecordField(QStringLiteral("-"), id, 1, QStringLiteral("NULL"));
    locateNote(libraryId, noteId);
}

void SearchPage::ComboBoxSSFWChange()
{
    if (m_scope)
        reportErrorOf([&] { storage::writeSetting(storage::settings::SSFW, QString::number(m_scope->currentIndex())); });
}

void SearchPage::ComboBoxSSLXChange()
{
    if (m_type)
        reportErrorOf([&] { storage::writeSetting(storage::settings::SSLX, QString::number(m_type->currentIndex())); });
}

} // namespace search
