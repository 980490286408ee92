// The search page's hit list: a search whose every note is a hit, run through the Search button of a
// shown page, offscreen, until the rows are listed and painted. 1x, 4x and 16x of 625 rows (10,000), each
// beside zlib inflate of the rows' text measured in the same run. Run by hand.
#include "bench/support/RealisticText.h"
#include "platform/tree/VirtualTree.h"
#include "search/TextIndexLine.h"
#include "search/gui/SearchHandlers.h"
#include "search/gui/SearchPage.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/MainForm.h"
#include "storage/MainPaths.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>

#include <zlib.h>

#include <cstdio>

namespace {

// The components the search page works with.
class PageWindow : public QMainWindow {
public:
    // Each widget gets a fixed object name and the window itself is named ZI2020Main; of them only
    // the query box, the type box, the Search button and the result tree are kept as members, the
    // ones main drives or reads.
    PageWindow()
    {
        setObjectName("ZI2020Main");
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        query = add<QComboBox>(layout, "ComboBoxSStr");
        query->setEditable(true);
        add<QComboBox>(layout, "ComboBoxSSFW");
        type = add<QComboBox>(layout, "ComboBoxSSLX");
        // Two search types; main picks index 0, the first of them, so the query is matched against
        // titles.
        type->addItems({"标题", "标题和内容"});
        add<QLabel>(layout, "LabelSS");
        ok = add<QToolButton>(layout, "ButtonSSok");
        add<QToolButton>(layout, "ButtonSSno");
        results = add<platform::VirtualTree>(layout, "TreeSS");
        add<platform::VirtualTree>(layout, "TreeBQ");
        add<platform::VirtualTree>(layout, "TreeShouCang");
        // The action is parented to the window but added to no menu or toolbar; only its object
        // name is set.
        auto* close = new QAction(this);
        close->setObjectName("EXEClose");
        setCentralWidget(central);
        resize(320, 700);
    }
    template <class T>
    T* add(QVBoxLayout* layout, const char* name)
    {
        // Created without a parent; addWidget reparents it to the central widget, so the window
        // owns and deletes it.
        auto* w = new T;
        w->setObjectName(name);
        layout->addWidget(w);
        return w;
    }
    QComboBox* query;
    QComboBox* type;
    QToolButton* ok;
    platform::VirtualTree* results;
};

// A library of `notes` notes whose titles all hold "hit".
QByteArray writeLibrary(int notes)
{
    // Seed 3 makes every run build the same titles; each title ends in " hit", so the query "hit"
    // matches every note. Ids run from 200000000000000000 upward, e.g. 625 notes end at
    // 200000000000000624.
    bench::RealisticText text(3);
    storage::Catalogue catalogue = storage::Catalogue::empty();
    const QString libraryId = QStringLiteral("100000000000000001");
    catalogue.addLibrary(libraryId, QStringLiteral("资料"));
    QString slice;
    for (int n = 0; n < notes; ++n)
        slice += storage::LibraryIndexLine::build(text.title() + QStringLiteral(" hit"),
                                                  QString::number(200000000000000000LL + n), 1, 0);
    catalogue.storeSlice(libraryId, slice);
    // Writes to the path initMainPaths set, so main must call that first; each scale overwrites
    // the previous catalogue.
    storage::CatalogueFile::save(storage::mainPaths().catalogueFile, catalogue);
    // The slice's UTF-8 bytes are only the size and input of the inflate baseline.
    return slice.toUtf8();
}

double inflateSeconds(const QByteArray& plain)
{
    // Compression runs outside the timer; compress2 shrinks size to the packed length, which
    // uncompress then reads, so only the inflate is timed.
    uLongf size = compressBound(uLong(plain.size()));
    QByteArray packed(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
              uLong(plain.size()), Z_DEFAULT_COMPRESSION);
    QByteArray out(plain.size(), Qt::Uninitialized);
    QElapsedTimer t;
    t.start();
    uLongf outSize = uLongf(out.size());
    uncompress(reinterpret_cast<Bytef*>(out.data()), &outSize, reinterpret_cast<const Bytef*>(packed.constData()), size);
    return double(t.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, since the platform plugin is chosen when the application
    // starts.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    // The QYSystem/Language and QYSystem/KuData folders exist under the temporary folder before
    // the paths are set up.
    QDir().mkpath(dir.path() + "/QYSystem/Language");
    QDir().mkpath(dir.path() + "/QYSystem/KuData");
    storage::initMainPaths(dir.path());
    for (int scale : {1, 4, 16}) {
        const int notes = 625 * scale;
        const QByteArray slice = writeLibrary(notes);
        PageWindow window;
        // Registered before the handlers are installed, and cleared at the end of the iteration
        // before the window goes out of scope.
        storage::setZI2020Main(&window);
        search::installSearchHandlers(&window);
        window.show();
        // Lets the show and first layout happen before the timer starts, so they are not counted.
        QCoreApplication::processEvents();
        window.type->setCurrentIndex(0);
        window.query->setEditText(QStringLiteral("hit"));
        QElapsedTimer t;
        // The time covers the click and a forced synchronous repaint of the tree's viewport; no
        // other events are processed before the timer is read.
        t.start();
        window.ok->click();
        window.results->viewport()->repaint();
        const double listed = double(t.nsecsElapsed()) / 1e9;
        std::printf("%6d rows listed and painted %8.3f s   (inflate of the rows' %lld bytes of text %.4f s, %d rows)\n",
                    notes, listed, static_cast<long long>(slice.size()), inflateSeconds(slice),
                    window.results->store().totalCount());
        std::fflush(stdout);
        storage::setZI2020Main(nullptr);
    }
    return 0;
}
