/*
 * Checks shell::isValidSchemeName against a table of names and their expected answers. Each
 * NameCase runs once through the parameterised SchemeName suite, and PrintTo makes gtest show a
 * failing case by its name as UTF-8 rather than as raw bytes.
 */
#include "shell/SchemeName.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char16_t* name;
    bool valid;
};

// gtest finds this overload by argument-dependent lookup in NameCase's namespace and uses it
// whenever it prints a parameter.
void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf16(c.name).toStdString() << '"';
}

class SchemeName : public testing::TestWithParam<NameCase> {};

TEST_P(SchemeName, OnlyPlainNamesAreTaken)
{
    EXPECT_EQ(shell::isValidSchemeName(QString::fromUtf16(GetParam().name)), GetParam().valid)
        << QString::fromUtf16(GetParam().name).toStdString();
}

// Accepted are non-Latin text, inner spaces and an inner dot; refused are empty, either slash, a
// leading slash, two dots anywhere, control characters and a trailing dot or space.
INSTANTIATE_TEST_SUITE_P(Names, SchemeName,
                         testing::Values(NameCase{u"晚霞", true}, NameCase{u"my scheme", true},
                                         NameCase{u"v1.2", true}, NameCase{u"", false},
                                         NameCase{u"../evil", false}, NameCase{u"..", false},
                                         NameCase{u"a/b", false}, NameCase{u"a\\b", false},
                                         NameCase{u"/etc/passwd", false}, NameCase{u"tab\tname", false},
                                         NameCase{u"line\nbreak", false}, NameCase{u"dot.", false},
                                         NameCase{u"blank ", false}, NameCase{u"x..y", false}));

} // namespace
