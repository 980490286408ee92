// Files from a Chinese Windows desktop, in the GBK code page, on the real main window: tree files load
// with their titles and stay as they are, and imported text files are found by the full-text search.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"

#include "platform/tree/VirtualTree.h"
#include "search/MThread.h"
#include "storage/Catalogue.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/MainPaths.h"
#include "storage/NoteArchive.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/TreeStream.h"
#include "trees/gui/ImportCommands.h"
#include "trees/gui/LibraryCommands.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QtEndian>

namespace {

using shtest::ShellFixture;

// One library identifier is used for the catalogue entry, the tree file's path and every node's
// record.
const QString kLib = QStringLiteral("101213202605140007");

// GB18030 is a superset of GBK, so this encoder produces the byte form the Windows program used
// for these texts.
QByteArray inGbk(const QString& text)
{
    QStringEncoder gbk("GB18030");
    return gbk.encode(text);
}

// A node as the Windows program stored it: its record's texts in GBK, no caption chunk.
struct GbkNode {
    QString title;
    QString id;
    int kind;
    QList<GbkNode> children;
};

// Nodes compare by identifier alone, which is what indexOf in nextSibling relies on, so
// identifiers must differ within one list.
bool operator==(const GbkNode& a, const GbkNode& b) { return a.id == b.id; }

// Hands the tree writer its nodes as pointers into its own copy of the lists, which stay valid
// while the source lives since the lists are never changed.
class GbkTreeSource final : public trees::TreeStreamSource {
public:
    GbkTreeSource(const QList<GbkNode>& top, const QString& library)
        : m_top(top)
        , m_library(library)
    {
    }
    // A null parent stands for the top level.
    Node firstChild(Node parent) const override
    {
        const QList<GbkNode>& list = parent ? node(parent)->children : m_top;
        return list.isEmpty() ? nullptr : &list.first();
    }
    // Finds the list holding the node, then returns the entry after it, or null after the last.
    Node nextSibling(Node n) const override
    {
        const GbkNode* p = node(n);
        const QList<GbkNode>* list = siblingsOf(p);
        const qsizetype next = list ? list->indexOf(*p) + 1 : 0;
        return list && next < list->size() ? &list->at(next) : nullptr;
    }
    std::uint32_t childCount(Node parent) const override
    {
        return std::uint32_t(parent ? node(parent)->children.size() : m_top.size());
    }
    trees::NodeBase base(Node) const override { return trees::NodeBase{}; }
    // Ten items, each a 4-byte little-endian length followed by its bytes: the identifier, the GBK
    // title, the kind, the library and fixed fields, with the GBK date as the ninth, which is what
    // the loaded record's ModifyTime is checked against.
    void writePayload(Node n, QByteArray& out) override
    {
        const GbkNode* p = node(n);
        auto item = [&out](const QByteArray& bytes) {
            char size[4];
            qToLittleEndian(std::uint32_t(bytes.size()), size);
            out.append(size, 4).append(bytes);
        };
        item(p->id.toLatin1());
        item(inGbk(p->title));
        item(QByteArray::number(p->kind));
        item(m_library.toLatin1());
        item("1");
        item("0");
        item({});
        item("0");
        item(inGbk(QStringLiteral("2026年5月14日")));
        item({});
    }
    QString caption(Node) const override { return {}; }

private:
    static const GbkNode* node(Node n) { return static_cast<const GbkNode*>(n); }
    // The list that holds p, found from the top.
    const QList<GbkNode>* siblingsOf(const GbkNode* p) const
    {
        // Searched breadth-first: each list is scanned for the node and its entries' children are
        // queued.
        QList<const QList<GbkNode>*> pending{&m_top};
        while (!pending.isEmpty()) {
            const QList<GbkNode>* list = pending.takeFirst();
            for (const GbkNode& n : *list) {
                if (&n == p)
                    return list;
                pending.append(&n.children);
            }
        }
        return nullptr;
    }
    QList<GbkNode> m_top;
    QString m_library;
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every file under the data folder with its bytes and time.
QMap<QString, QPair<QByteArray, QDateTime>> dataFiles(const QString& folder)
{
    // Maps each path to its bytes and modification time, so a rewrite shows in either.
    QMap<QString, QPair<QByteArray, QDateTime>> files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, {readAll(path), QFileInfo(path).lastModified()});
    }
    return files;
}

// The tree's titles in node order, as one text that reads well in a failure.
std::string titles(const platform::VirtualTree* tree)
{
    QStringList out;
    for (platform::TreeNode* n : tree->store().nodes())
        out << trees::findRecord(n)->Cap;
    return out.join(" | ").toStdString();
}

class GbkFiles : public ShellFixture {};

TEST_F(GbkFiles, TreeFilesLoadWithTheirTitlesAndAreNotRewritten)
{
    const QList<GbkNode> library = {
        {QStringLiteral("工作计划"), QStringLiteral("111111111111111111"), 1,
         {{QStringLiteral("第一季度预算"), QStringLiteral("222222222222222222"), 1, {}}}},
        {QStringLiteral("读书笔记 2026"), QStringLiteral("333333333333333333"), 1, {}},
    };
    // Kind 100 is used for the node put in the recycle bin.
    const QList<GbkNode> bin = {{QStringLiteral("旧的草稿"), QStringLiteral("444444444444444444"), 100, {}}};
    storage::Catalogue catalogue = storage::Catalogue::empty();
    catalogue.addLibrary(kLib, QStringLiteral("我的笔记"));
    catalogue.storeSlice(kLib, storage::LibraryIndexLine::build(QStringLiteral("第一季度预算"), library[0].children[0].id, 1, 0)
                                   + storage::LibraryIndexLine::build(QStringLiteral("工作计划"), library[0].id, 1, 0)
                                   + storage::LibraryIndexLine::build(QStringLiteral("读书笔记 2026"), library[1].id, 1, 0));
    storage::CatalogueFile::save(storage::mainPaths().catalogueFile, catalogue);
    GbkTreeSource librarySource(library, kLib);
    GbkTreeSource binSource(bin, kLib);
    writeAll(storage::libraryTreePath(kLib), trees::writeTreeStream(librarySource));
    writeAll(storage::mainPaths().recycleBinFile, trees::writeTreeStream(binSource));
    // The tree file must not survive a UTF-8 round trip, proving it holds GBK bytes rather than
    // UTF-8 ones.
    ASSERT_FALSE(QString::fromUtf8(readAll(storage::libraryTreePath(kLib))).toUtf8() == readAll(storage::libraryTreePath(kLib)));
    const auto before = dataFiles(file("QYSystem/KuData"));
    // The wait makes a later rewrite carry a different modification time.
    QTest::qWait(20); // a rewrite would show in the times

    open(true);
    idle();
    EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    Ui::TZI2020Main& ui = window->ui();
    EXPECT_EQ(titles(ui.TreeBJ), "工作计划 | 第一季度预算 | 读书笔记 2026");
    EXPECT_EQ(trees::findRecord(ui.TreeBJ->store().topLevel(0))->ModifyTime.toStdString(), "2026年5月14日");
    EXPECT_EQ(titles(ui.TreeHuiShouZhan), "旧的草稿");

    // Switching back to the library reads the file again and still writes nothing.
    trees::KuUpClick(ui.KuUp);
    idle();
    EXPECT_EQ(titles(ui.TreeBJ), "工作计划 | 第一季度预算 | 读书笔记 2026");
    EXPECT_TRUE(dataFiles(file("QYSystem/KuData")) == before);
}

TEST_F(GbkFiles, AnImportedTextFileKeepsItsChineseAndIsFoundByTheFullTextSearch)
{
    open();
    idle();
    QTemporaryDir source;
    const QString path = source.filePath(QStringLiteral("季度报告.txt"));
    writeAll(path, inGbk(QStringLiteral("第一季度预算审核\r\n会议纪要：新产品发布")));
    // The file dialog is replaced by one that returns the prepared file, and reset afterwards so
    // later tests get the real dialog.
    trees::ImportCommands::setFileChooser([path](QFileDialog&) { return QStringList{path}; });
    Ui::TZI2020Main& ui = window->ui();
    ui.BJDaoRu->trigger();
    trees::ImportCommands::setFileChooser({});
    search::JoinMThread();

    platform::TreeNode* imported = nullptr;
    for (platform::TreeNode* n : ui.TreeBJ->store().nodes())
        if (trees::findRecord(n)->Cap == QStringLiteral("季度报告"))
            imported = n;
    ASSERT_TRUE(imported) << titles(ui.TreeBJ);
    const QString noteId = trees::findRecord(imported)->ID;
    // The note's page is stored as UTF-8, so the GBK text must have been converted on import to be
    // found here.
    const QString page = QString::fromUtf8(storage::NoteArchive::load(storage::noteArchivePath(noteId), noteId).html);
    EXPECT_TRUE(page.contains(QStringLiteral("会议纪要：新产品发布"))) << page.toStdString();

    ui.ComboBoxSSLX->setCurrentIndex(1); // full text
    ui.ComboBoxSStr->setEditText(QStringLiteral("预算审核"));
    QTest::mouseClick(ui.ButtonSSok, Qt::LeftButton);
    QStringList rows;
    for (platform::TreeNode* n : ui.TreeSS->store().nodes())
        rows << trees::findRecord(n)->ModifyTime.section(u'|', 0, 0) + " " + trees::findRecord(n)->Cap;
    EXPECT_TRUE(rows.contains(QStringLiteral("xBJx 季度报告"))) << rows.join(", ").toStdString();
}

} // namespace
