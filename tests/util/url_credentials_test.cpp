#include "util/UrlCredentials.h"

#include <gtest/gtest.h>

using namespace vexora;

TEST(UrlCredentials, TheUserPartOfTheAuthorityIsFoundAndTakenOut)
{
    const struct
    {
        const char *address;
        bool has;
        const char *without;
    } cases[] = {
        { "http://alice:pw@host/", true, "http://host/" },
        { "http://alice@host/docs/", true, "http://host/docs/" },
        { "https://alice:p@ss@host:8443/x", true, "https://host:8443/x" },
        { "http://alice:pw@host", true, "http://host" },
        { "http://:@host/", true, "http://host/" },
        { "http://host/path@x/", false, "http://host/path@x/" },
        { "http://host/?mail=a@b", false, "http://host/?mail=a@b" },
        { "http://host#a@b", false, "http://host#a@b" },
        { "http://host\\a@b", false, "http://host\\a@b" },
        { "http://host/", false, "http://host/" },
        { "mailto:alice@host", false, "mailto:alice@host" },
        { "/home/alice@work/site/", false, "/home/alice@work/site/" },
        { "", false, "" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HasUrlCredentials(c.address), c.has) << c.address;
        EXPECT_EQ(WithoutUrlCredentials(c.address), QByteArray(c.without)) << c.address;
    }
}
