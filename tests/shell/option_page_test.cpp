#include "shell/IndexTypesPage.h"
#include "support/AppFixture.h"

#include <QLineEdit>

#include <gtest/gtest.h>

using namespace vexora;
using namespace vexora::test;

namespace {

constexpr int kWestern = 16;
constexpr int kUtf8 = 31;

// A text field handed back untouched keeps its stored bytes, even bytes the
// project's set cannot show; an edited one, or one shown in another set, is
// converted.
TEST(OptionPage, UntouchedTextsKeepTheirBytes)
{
    AppFixture f;
    ProjectOptions &options = f.app->options();
    options.SelCodePage = kUtf8;
    options.HtmlFileType = "htm,caf\xc3\xa9,\xff\xfe";
    options.TextFileType = "txt";
    IndexTypesPage page(*f.app);
    page.show(options);

    ProjectOptions applied = options;
    page.apply(applied);
    EXPECT_EQ(applied.HtmlFileType, options.HtmlFileType);

    auto *text = page.findChild<QLineEdit *>("TextFileType");
    ASSERT_NE(text, nullptr);
    text->setText(QString::fromUtf8("txt,r\xc3\xa9sum\xc3\xa9"));
    page.apply(applied);
    EXPECT_EQ(applied.TextFileType, "txt,r\xc3\xa9sum\xc3\xa9");

    // The set changed after the page was shown: the texts are written in it.
    f.app->options().SelCodePage = kWestern;
    page.apply(applied);
    EXPECT_EQ(applied.TextFileType, "txt,r\xe9sum\xe9");
    EXPECT_TRUE(applied.HtmlFileType.startsWith("htm,caf\xe9,"));
}

} // namespace
