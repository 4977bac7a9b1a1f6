#include "generator/WordStem.h"

#include <gtest/gtest.h>

using namespace vexora;

// The search scripts stem the same way; their split word files depend on it.
TEST(EnglishStem, TakesOffPluralsEndingsAndAFinalE)
{
    const struct
    {
        const char *word;
        const char *stem;
    } cases[] = {
        { "vacuum", "vacuum" }, { "vacuums", "vacuum" }, { "vacuuming", "vacuum" },
        { "indexes", "index" }, { "indexing", "index" }, { "classes", "class" },
        { "creates", "creat" }, { "created", "creat" }, { "creating", "creat" },
        { "policy", "polici" }, { "policies", "polici" }, { "copies", "copi" },
        { "running", "run" }, { "hopping", "hop" }, { "failing", "fail" }, { "filing", "file" },
        { "agreed", "agre" }, { "feed", "feed" }, { "sky", "sky" },
        // A stem of fewer than three letters, and what is not a word of a to z, stay whole.
        { "uses", "uses" }, { "has", "has" }, { "xy", "xy" }, { "123", "123" }, { "c++", "c++" },
        { "Indexes", "Indexes" }, { "caf\xC3\xA9s", "caf\xC3\xA9s" }, { "", "" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(englishStem(c.word), QByteArray(c.stem)) << c.word;
}
