// A version file written on a Chinese desktop, in the GBK code page, is understood like a UTF-8 one.
#include "UpdaterFixture.h"
#include "updater_support/PackageFixture.h"

#include <QFile>
#include <QStringEncoder>

namespace updatertest {
namespace {

class GbkVersionFile : public UpdaterFixture {
protected:
    QStringList args() const { return {kLanguageArg, server.url("/UPVer.ini"), noteBook(), "1.2.9", "TZI2020Main"}; }
    static QByteArray inGbk(const QString& text)
    {
        QStringEncoder gbk("GB18030");
        return gbk.encode(text);
    }
};

TEST_F(GbkVersionFile, ItsPageAndPackageAreFound)
{
    const QString page = QStringLiteral("http://127.0.0.1:1/新闻/升级说明.html");
    servePackage("/p1", {qytest::packageFile("quillory.data", "version 1.3.0")});
    const QByteArray ini = inGbk(QStringLiteral("; 笔记本的版本文件\r\n[Ver]\r\nVer=1.3.0\r\nVerMsg=%1\r\nVerPH1=%2\r\n")
                                     .arg(page, server.url("/p1")));
    ASSERT_FALSE(QString::fromUtf8(ini).toUtf8() == ini); // not UTF-8: the test means GBK bytes
    serveVersionFile("/UPVer.ini", ini);
    run(args());
    EXPECT_TRUE(view.errors.isEmpty()) << view.errors.join("\n").toStdString();
    EXPECT_TRUE(view.events.contains("page:" + page)) << view.events.join("\n").toStdString();
    EXPECT_EQ(qytest::readAll(inProg("quillory.data")), "version 1.3.0");
    EXPECT_TRUE(view.endedFlag);
}

} // namespace
} // namespace updatertest
