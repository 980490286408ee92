// A retitle tried again in a later run: the tree file holds the new title and the catalogue's slice the
// old one (a save that could not put the tree file back, or a run killed between the two). Typing that
// title again, in place or in the note's retitle box, stores it in the slice; once the slice agrees, the
// same retry writes nothing.
#include "ShellFixture.h"

#include "shell/MainWindowUi.h"
#include "shell/TZI2020Main.h"

#include "editor/NoteWindows.h"
#include "editor/TTXT1.h"
#include "platform/tree/VirtualTree.h"
#include "storage/CatalogueFile.h"
#include "storage/LibraryIndexLine.h"
#include "storage/MainPaths.h"
#include "storage/StoragePaths.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"
#include "trees/gui/MainTrees.h"
#include "trees/gui/NoteOpener.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

namespace {

class RetitleRetry : public shtest::ShellFixture {
protected:
    // The title the catalogue's slice of the library lists for the note; "<none>" when it lists none.
    static QString sliceTitle(const QString& library, const QString& note)
    {
        const std::optional<storage::Catalogue> catalogue = storage::CatalogueFile::load(storage::mainPaths().catalogueFile);
        const int i = catalogue ? catalogue->find(library) : -1;
        for (const QString& line : storage::LibraryIndexLine::splitSlice(i >= 0 ? catalogue->slice(i) : QString()))
            if (const auto parsed = storage::LibraryIndexLine::parse(line); parsed && parsed->noteId() == note)
                return parsed->title;
        return QStringLiteral("<none>");
    }
    static QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QString treeTitle(const QString& library)
    {
        platform::NodeStore tree;
        trees::LoadTreeFile(tree, storage::libraryTreePath(library), true);
        return tree.isEmpty() ? QString() : trees::nodeRecord(tree.topLevel(0)).Cap;
    }
};

TEST_F(RetitleRetry, TheTitleTheTreeHoldsTypedAgainReachesTheSlice)
{
    enum Path { InPlace, FromTheNote };
    for (const Path path : {InPlace, FromTheNote}) {
        SCOPED_TRACE(path == InPlace ? "in place" : "from the note");
        open(); // the first run makes the library with one note
        const QString library = trees::openLibraryId();
        const QString note = trees::nodeRecord(trees::TreeBJ()->store().topLevel(0)).ID;
        window.reset();
        // The tree file alone holds the new title.
        const QString title = path == InPlace ? QStringLiteral("retitled") : QStringLiteral("retitled again");
        {
            platform::NodeStore tree;
            trees::LoadTreeFile(tree, storage::libraryTreePath(library), true);
            trees::nodeRecord(tree.topLevel(0)).Cap = title;
            trees::SaveTreeFile(tree, storage::libraryTreePath(library));
        }
        ASSERT_NE(sliceTitle(library, note), title);

        for (const bool sliceAgrees : {false, true}) {
            SCOPED_TRACE(sliceAgrees ? "slice agrees" : "slice lacks the title");
            TZI2020Main& w = open();
            platform::VirtualTree* notes = w.ui().TreeBJ;
            platform::TreeNode* node = notes->store().topLevel(0);
            ASSERT_EQ(trees::nodeRecord(node).Cap, title);
            const QByteArray treeBefore = bytes(storage::libraryTreePath(library));
            const QByteArray catalogueBefore = bytes(storage::mainPaths().catalogueFile);
            if (path == InPlace) {
                notes->store().selectOnly(node);
                w.ui().BJ_ChongMM->trigger();
                ASSERT_TRUE(notes->isEditing());
                auto* edit = notes->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                edit->selectAll();
                QTest::keyClicks(edit, title);
                QTest::keyClick(edit, Qt::Key_Return); // the view ends the edit at its next event round
                idle();
                ASSERT_FALSE(notes->isEditing());
            } else {
                w.show();
                trees::NoteOpener::OpenNoteWindow(notes, node);
                ASSERT_EQ(errors, QStringList());
                ASSERT_NE(editor::activeNoteWindow(), nullptr);
                texts = {title}; // the proposal, accepted as it stands
                w.ui().BJChgMM2DQ->trigger();
                ASSERT_TRUE(texts.isEmpty()) << "no retitle box";
                EXPECT_EQ(boxes.last().proposed, title);
            }
            EXPECT_EQ(errors, QStringList());
            EXPECT_EQ(treeTitle(library), title);
            EXPECT_EQ(sliceTitle(library, note), title);
            if (sliceAgrees) {
                EXPECT_EQ(bytes(storage::libraryTreePath(library)), treeBefore);
                EXPECT_EQ(bytes(storage::mainPaths().catalogueFile), catalogueBefore);
            }
            window.reset();
        }
    }
}

} // namespace
