// Saving and loading a library tree file at 625, 2,500 and 10,000 notes (1x, 4x, 16x) with realistic
// mixed Chinese and Latin titles, beside a raw write and fsync of the same bytes measured in the same run.
#include "bench/support/RealisticText.h"
#include "bench/support/Spread.h"
#include "trees/NodeRecord.h"
#include "trees/TreeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// n notes: every tenth a top-level note with the nine after it as its children.
void buildLibrary(platform::NodeStore& store, int n)
{
    bench::RealisticText text(7);
    platform::TreeNode* parent = nullptr;
    for (int i = 0; i < n; ++i) {
        platform::TreeNode* node = store.addChild(i % 10 == 0 ? nullptr : parent);
        if (i % 10 == 0)
            parent = node;
        trees::NoteNodeData& r = trees::nodeRecord(node);
        r.Cap = text.title();
        r.ID = QStringLiteral("%1").arg(101213202605140000LL + i, 18, 10, QChar('0'));
        r.XID = QStringLiteral("101213202605149999");
        r.LX = 1;
        r.Ver = 1;
        r.ImgIn = i % 7 == 0 ? 53 : 0;
        r.Size = 300 + i % 5000;
        r.ModifyTime = QStringLiteral("2021-03-05 14:09:07");
        r.CreateTime = r.ModifyTime;
    }
}

struct Library {
    explicit Library(int n)
    {
        path = dir.filePath("101213202605149999.KUU");
        buildLibrary(store, n);
        trees::SaveTreeFile(store, path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        bytes = f.readAll();
    }
    QTemporaryDir dir;
    QString path;
    platform::NodeStore store;
    QByteArray bytes;
};

// Baseline: the same bytes written to a new file and synced, as the least a durable save costs.
void rawWriteAndFsync(const Library& lib)
{
    const QByteArray target = QFile::encodeName(lib.dir.filePath("raw.bin"));
    const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, lib.bytes.constData(), size_t(lib.bytes.size())) != lib.bytes.size() || ::fsync(fd) != 0)
        qFatal("The raw write failed.");
    ::close(fd);
}

} // namespace

// Per size, each run times the baseline and the three figures one after the other, so that the ratios
// are taken run by run; prints min / median / max of each. The figure: a library switch loads the tree, a
// command saves it with its index lines.
int main(int argc, char** argv)
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("%d runs; min / median / max\n", runs);
    for (int n : {625, 2500, 10000}) {
        Library lib(n);
        platform::NodeStore loaded;
        std::vector<double> raw, save, load, both;
        for (int i = 0; i < runs; ++i) {
            raw.push_back(bench::timeRuns(1, [&] { rawWriteAndFsync(lib); }).front());
            save.push_back(bench::timeRuns(1, [&] {
                QString index;
                trees::SaveTreeFile(lib.store, lib.path, &index);
            }).front());
            load.push_back(bench::timeRuns(1, [&] { trees::LoadTreeFile(loaded, lib.path, true); }).front());
            both.push_back(bench::timeRuns(1, [&] {
                trees::LoadTreeFile(loaded, lib.path, true);
                QString index;
                trees::SaveTreeFile(loaded, lib.path, &index);
            }).front());
        }
        std::printf("%d notes, a tree file of %lld bytes\n", n, static_cast<long long>(lib.bytes.size()));
        bench::printSpread("  raw write + fsync of the bytes (baseline)", bench::spreadOf(raw));
        bench::printSpread("  save", bench::spreadOf(save));
        bench::printSpread("  load", bench::spreadOf(load));
        bench::printSpread("  load and save", bench::spreadOf(both));
        bench::printRatio("  save / baseline", bench::ratioSpread(save, raw));
        bench::printRatio("  load and save / baseline", bench::ratioSpread(both, raw));
    }
    return 0;
}
