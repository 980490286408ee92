// The search cuts a library's slice by its record's start and length, read in decimal digits only: a
// field in hexadecimal reads as 0.
#include "search/SearchCatalogue.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchCatalogueSlice, StartAndLengthInHexadecimalReadAsZero)
{
    const QString id = QStringLiteral("202604040000000001");
    const QString bars(17, u'|');
    struct Case {
        const char* start;
        const char* length;
        const char* slice;
    };
    const Case cases[] = {
        // A start read as 0 cuts from the first code unit, as a start before the text does.
        {"2", "3", "bcd"}, {"$2", "3", "abc"}, {"0x2", "3", "abc"}, {"0", "3", "abc"},
        {"2", "$3", ""}, {"2", "0X3", ""}, {"$A", "$A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.length);
        search::SearchCatalogue catalogue;
        catalogue.captions = {QStringLiteral("one")};
        catalogue.records = {{}, {}, {}, {}, {}, id + u'|' + QLatin1String(c.start) + u'|' + QLatin1String(c.length) + u'|' + bars};
        catalogue.indexText = QStringLiteral("abcdefghijkl");
        EXPECT_EQ(catalogue.slice(0), QLatin1String(c.slice));
    }
}

} // namespace
