// libzip's reasons in the user's words: its own codes in Chinese, a failed system call with the system's reason.
#include "platform/core/FileErrorText.h"
#include "platform/core/ZipErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ZipErrorText, NamesLibzipsCodesAndTheSystemsReasons)
{
    struct Case {
        int zipCode;
        int systemCode;
        QString expected;
    };
    const Case cases[] = {
        {ZIP_ER_NOZIP, 0, QStringLiteral("不是压缩包")},
        {ZIP_ER_CRC, 0, QStringLiteral("校验不符")},
        {ZIP_ER_WRITE, ENOSPC, platform::systemReason(ENOSPC)},
        {ZIP_ER_READ, EIO, platform::systemReason(EIO)},
    };
    for (const Case& c : cases) {
        zip_error_t error;
        zip_error_init_with_code(&error, c.zipCode);
        if (c.systemCode)
            zip_error_set(&error, c.zipCode, c.systemCode);
        EXPECT_EQ(platform::zipReason(&error), c.expected) << c.zipCode;
        zip_error_fini(&error);
    }
}
