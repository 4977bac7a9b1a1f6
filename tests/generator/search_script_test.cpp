/*
 * Tests the search-script generator and the MySQL configuration writer by building their output in
 * a temporary folder and comparing it whole or by fragment. A ScriptFolder fixture lays out small
 * script sources, opens the output for appending, opens the first source itself, and then calls
 * WriteSearchScriptFile. The settings come from sampleSettings, so each generated line can be
 * traced to one settings field. Expected texts are written with "\n" and passed through crlf
 * before comparing. Messages sent through BuildReport are collected, so tests can require none, or
 * one exact text on failure, while ConvertExcludedWords and IsNoSpaceCharset are also checked on
 * their own.
 */
#include "generator/ScriptLiteral.h"
#include "generator/SearchScript.h"
#include "platform/CharsetTable.h"
#include "support/TempHome.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

#include <sys/stat.h>

using namespace vexora;
using namespace vexora::build;

namespace {

// The expected files below are written with "\n"; generated files use CR LF.
QByteArray crlf(QByteArray text)
{
    // Each "\n" becomes "\r\n", so an expected text that already held "\r\n" would come out with
    // "\r\r\n"; inputs must use bare "\n" only.
    return text.replace("\n", "\r\n");
}

// Gives every option a distinct value, and each font a different flag, size, face and colour, so a
// wrong field or a swapped order shows up in the compared output. ScriptType indexes the folder
// names in generate, so it must be 0, 1 or 2 (JS, ASP, PHP).
SearchScriptSettings sampleSettings(int scriptType)
{
    SearchScriptSettings s;
    s.ScriptType = scriptType;
    s.TRANSLATEYourSearch = "Your search";
    s.TRANSLATENewSearch = "New Search";
    s.TRANSLATECloseWindow = "Close Window";
    s.TRANSLATEFind = "Find";
    s.TRANSLATEItems = "items";
    s.TRANSLATEResultPage = "Result Page";
    s.TRANSLATEPrevious = "Previous";
    s.TRANSLATENext = "Next";
    s.MatchingStrategy = 2;
    s.SearchStrategy = 4;
    s.OutputItemsPerPage = 15;
    s.MatchCaseSensitive = 1;
    s.LinkTarget = "_blank";
    s.OutputWindowType = 1;
    s.OutPutNewWinProp = "width=600,height=400";
    s.OutPutNewWindowOpenMode = 1;
    s.SearchFormFrame = "searchbox";
    s.OutPutTarget = "result";
    s.ChangeLinkCaseProp = 2;
    s.NumberSearchResult = 1;
    s.OutputMaxCharsPerResultText = 250;
    s.OutputResultTitle = 1;
    s.OutputResultText = 0;
    s.OutputResultUrl = 1;
    s.OutputResultInfo = 0;
    s.OutputFileSize = 1;
    s.OutputFileDate = 0;
    s.NoHorizLine = 1;
    s.NoPoweredBy = 0;
    // The written arrays take the class name, the format flag, the size, the face, the sixth
    // field, the colour and the last field in that order. The class name appears only when the
    // first two fields are both 1, so here "hit" is the only name that reaches the output.
    s.fonts[FontResultTitle] = { 0, "", 0, 3, "Arial", 0, 16711680, 1 };
    s.fonts[FontResultText] = { 1, "notused", 0, 2, "Verdana", 1, 0, 0 };
    s.fonts[FontResultUrl] = { 0, "notused", 1, 2, "Arial", 0, 32768, 0 };
    s.fonts[FontResultInfo] = { 0, "", 0, 1, "Tahoma", 3, 3342540, 0 };
    s.fonts[FontHitTitle] = { 1, "hit", 1, 4, "Arial", 2, 255, 1 };
    s.fonts[FontHitText] = { 0, "", 0, 2, "Courier New", 2, 0x123456, 0 };
    s.DecorateBefore = "<b>";
    s.DecorateAfter = "</b>";
    s.AddLinksParameters = "?from=search";
    s.ExcludedSearchWords = "and,or";
    s.IndexSiteNumMode = 0;
    s.UseLinksType = 1;
    s.ReplaceURL = "http://www.example.com/";
    // The western row is not one of the no-space rows, so the expected scripts carry bNoSpace=0.
    s.SelCodePage = kWesternCharsetRow;
    s.makerWebsite = "https://maker.test/";
    s.supportEmail = "help@maker.test";
    s.makerName = "Maker Ltd";
    s.webSearchUrl = "https://find.test/search?q=";
    return s;
}

// Fixture holding a temporary script tree; a test that deletes a source builds a fresh one for
// each pass.
struct ScriptFolder
{
    test::TempDir dir;
    // Initialised from dir, which works only because dir is declared first; moving this member
    // above dir would use an unconstructed folder.
    QString scripts = dir.file("Script");
    QStringList messages;
    // Its message callback, set in the constructor, appends each text to messages.
    BuildReport report;

    ScriptFolder()
    {
        // Mixed line ends and a missing last line break, as shipped files may have.
        dir.write("Script/JS/searchfunc.js", "abc\r\ndef\n");
        // The expected ASP script shows this text joined into unescape("...") with its line break
        // removed and its characters otherwise unchanged.
        dir.write("Script/ASP/searchfunc.js", "%3Cp%3E\r\nx%25y");
        // The last line has no line break; the ASP tests expect a CR LF to be added before the
        // closing "%>".
        dir.write("Script/ASP/searchfunc.asp", "Response.Write \"no db\"\r\nEnd If");
        dir.write("Script/ASP/access/searchfuncaccess.asp", "Set rs = db\n");
        // The plain PHP source, which the expected output shows in use when MySQL search is off.
        dir.write("Script/PHP/searchfunc.php", "function run() {}\n");
        dir.write(
            "Script/PHP/mysql/searchfuncmysql.php", "mysql_connect($host);\r\n\r\n// end\r\n");
        // Captures this, so a copied or moved fixture would still append to the original's list.
        report.message = [this](const QString &text) { messages << text; };
    }

    // Runs the writer as a build does: the output opened for appending, the
    // first source opened by the caller.
    QByteArray generate(const SearchScriptSettings &s, bool expectSuccess = true)
    {
        // Indexed by ScriptType to find the first source, so only types 0 to 2 are valid.
        static const char *kTypes[] = { "JS", "ASP", "PHP" };
        QFile output(dir.file("out/searchfunc"));
        // The output is opened for appending, so a file left by an earlier call in the same test
        // would keep its bytes in front of the new script. Removing it first makes each call start
        // empty.
        output.remove();
        // Writes a placeholder so the out folder exists before the output file is opened in it.
        dir.write("out/.keep", {});
        EXPECT_TRUE(output.open(QIODevice::WriteOnly | QIODevice::Append));
        QFile first(scripts + "/" + kTypes[s.ScriptType] + "/searchfunc.js");
        // PHP gets no first source: the writer is passed nullptr, and the PHP tests show it
        // reading searchfunc.php or the MySQL script from the scripts folder itself.
        if (s.ScriptType != 2) {
            EXPECT_TRUE(first.open(QIODevice::ReadOnly));
        }
        // The writer appends to output, and the ASP and PHP tests show it opening further sources
        // under scripts by type and database choice.
        const bool ok = WriteSearchScriptFile(
            output, s.ScriptType != 2 ? &first : nullptr, s, scripts, report);
        // Checked even when failure is expected, so a writer that reports success after a missing
        // source fails the test.
        EXPECT_EQ(ok, expectSuccess);
        output.close();
        // Read back after close, so buffered data is on disk; partial output is returned as well,
        // which the missing-source test relies on.
        return test::readFile(output.fileName());
    }
};

} // namespace

// Covers the whole JavaScript script: translation strings, options, six font arrays, and then the
// trailer line, which ends with the first source placed inside one eval(unescape(...)) call.
TEST(SearchScriptFile, JavaScriptFileIsWrittenWhole)
{
    ScriptFolder f;
    // Compared whole, so any change in order, spacing or the comment text of a generated line
    // fails here.
    const QByteArray expected = crlf(
        R"(//Translate search result info into your language
StrYourSearch="Your search"; //Your search
StrNewSearch="New Search"; //New Search
StrCloseWindow="Close Window"; //Close Window
StrFind="Find"; //Find
StrItems="items"; //items
strResultPage="Result Page"; //Result Page
strPrevious="Previous"; //Previous
strNext="Next"; //Next

//Options for the search engine
MatchingStrategy=2; //0:Use all words,1:Use any words,2:Use exact phrase
SearchStrategy=4; //0:search all text,1:Search title,2:Search keywords,3:Search description,4:Search File name
ItemsPerPage=15; //Display how many items of search result on per page
MatchCaseSensitive=1; //0:Not case sensitive,1:case sensitive
ResultLinkTarget="_blank"; //default value: "", can be "_self", "_top", "_blank", "_parent" or name you defined
OutPutWindowType=1; //0:same window,1:new window,2:use frame,3:use iframe
OutPutNewWindowProperty="width=600,height=400";
OutPutNewWindowOpenMode=1; //0:Always open new window,1:Reuse the window opened
SearchFormFrame="searchbox"; //The search box frame name
OutputTarget="result"; //default value: "result", can be "_self", "_top", "_parent" or name you defined
ChangeLinkCaseProp=2; //0:Unchanged,1:to lower case,2:to upper case
NumberSearchResult=1; //0:Not display,1:Display number
OutputMaxCharsPerResultText=250; //how many characters of search result text will be output, default value: 200
OutPutResultTitle=1; //0: not output,1: output
OutPutResultText=0; //0: not output,1: output
OutPutResultUrl=1; //0: not output,1: output
OutPutResultInfo=0; //0: not output,1: output
OutputFileSize=1; //0: not output,1: output
OutputFileDate=0; //0: not output,1: output
NoHorizLine=1; //0: has Horizontal lines,1: no
NoPoweredBy=0; //0: has Powered By info,1: no
arrResultTitleFont=new Array("",0,'3','Arial',0,'#0000ff',1);
arrResultTextFont=new Array("",0,'2','Verdana',1,'#000000',0);
arrResultUrlFont=new Array("",1,'2','Arial',0,'#008000',0);
arrResultInfoFont=new Array("",0,'1','Tahoma',3,'#cc0033',0);
arrHitTitleFont=new Array("hit",1,'4','Arial',2,'#ff0000',1);
arrHitTextFont=new Array("",0,'2','Courier New',2,'#563412',0);
DecorateBefore="<b>"; //Decorate HTML code before search results
DecorateAfter="<\/b>"; //Decorate HTML code after search results
AddLinksParameters="?from=search"; //Add parameters to the search result link
ExcludedSearchWords=["and","or"];
RootReplaceURL="http://www.example.com/";

VXRWebsite="https://maker.test/";VXREmail="help@maker.test";VXRAuthor="Maker Ltd";CurScriptType="JS";bNoSpace=0;eval(unescape("abcdef"));

)");
    // The source "abc\r\ndef\n" appears as "abcdef": both CR LF and a lone LF are removed when it
    // is joined.
    EXPECT_EQ(f.generate(sampleSettings(0)), expected);
    EXPECT_TRUE(f.messages.isEmpty());
}

// The ASP block equals the JavaScript one minus the three new-window lines. It sits inside a
// server-side script tag and is followed by a <% %> section that holds the internet search address
// and the ASP source.
TEST(SearchScriptFile, AspFileWrapsBothSources)
{
    ScriptFolder f;
    // Kept without the opening tag so that the three variants below can share it.
    const QByteArray block = R"(//Translate search result info into your language
StrYourSearch="Your search"; //Your search
StrNewSearch="New Search"; //New Search
StrCloseWindow="Close Window"; //Close Window
StrFind="Find"; //Find
StrItems="items"; //items
strResultPage="Result Page"; //Result Page
strPrevious="Previous"; //Previous
strNext="Next"; //Next

//Options for the search engine
MatchingStrategy=2; //0:Use all words,1:Use any words,2:Use exact phrase
SearchStrategy=4; //0:search all text,1:Search title,2:Search keywords,3:Search description,4:Search File name
ItemsPerPage=15; //Display how many items of search result on per page
MatchCaseSensitive=1; //0:Not case sensitive,1:case sensitive
ResultLinkTarget="_blank"; //default value: "", can be "_self", "_top", "_blank", "_parent" or name you defined
SearchFormFrame="searchbox"; //The search box frame name
OutputTarget="result"; //default value: "result", can be "_self", "_top", "_parent" or name you defined
ChangeLinkCaseProp=2; //0:Unchanged,1:to lower case,2:to upper case
NumberSearchResult=1; //0:Not display,1:Display number
OutputMaxCharsPerResultText=250; //how many characters of search result text will be output, default value: 200
OutPutResultTitle=1; //0: not output,1: output
OutPutResultText=0; //0: not output,1: output
OutPutResultUrl=1; //0: not output,1: output
OutPutResultInfo=0; //0: not output,1: output
OutputFileSize=1; //0: not output,1: output
OutputFileDate=0; //0: not output,1: output
NoHorizLine=1; //0: has Horizontal lines,1: no
NoPoweredBy=0; //0: has Powered By info,1: no
arrResultTitleFont=new Array("",0,'3','Arial',0,'#0000ff',1);
arrResultTextFont=new Array("",0,'2','Verdana',1,'#000000',0);
arrResultUrlFont=new Array("",1,'2','Arial',0,'#008000',0);
arrResultInfoFont=new Array("",0,'1','Tahoma',3,'#cc0033',0);
arrHitTitleFont=new Array("hit",1,'4','Arial',2,'#ff0000',1);
arrHitTextFont=new Array("",0,'2','Courier New',2,'#563412',0);
DecorateBefore="<b>"; //Decorate HTML code before search results
DecorateAfter="<\/b>"; //Decorate HTML code after search results
AddLinksParameters="?from=search"; //Add parameters to the search result link
ExcludedSearchWords=["and","or"];
RootReplaceURL="http://www.example.com/";

VXRWebsite="https://maker.test/";VXREmail="help@maker.test";VXRAuthor="Maker Ltd";CurScriptType="ASP";bNoSpace=0;eval(unescape("%3Cp%3Ex%25y"));

</script>

)";
    const QByteArray opening = "<script LANGUAGE=\"JavaScript\" RUNAT=\"Server\">\n\n";

    SearchScriptSettings s = sampleSettings(1);
    // With database search off, the plain searchfunc.asp follows the address lines and gains a CR
    // LF before "%>".
    EXPECT_EQ(f.generate(s), crlf(opening + block + R"(<%
   Dim InternetSearchURL
   InternetSearchURL="https://find.test/search?q="
Response.Write "no db"
End If
%>)"));

    // With the Access database the page size is set on the server and the
    // database script takes the place of the plain one.
    s.UseDatabaseSearch = 1;
    s.DatabaseType = 0;
    // The Access case repeats the block's page size, 15, as a server variable ahead of
    // InternetSearchURL, and uses the Access script instead of the plain one.
    EXPECT_EQ(f.generate(s), crlf(opening + block + R"(<%
   Dim ItemsPerPage
   ItemsPerPage=15
   Dim InternetSearchURL
   InternetSearchURL="https://find.test/search?q="
Set rs = db
%>)"));

    // ASP has no MySQL search: the page size lines follow the database flag alone.
    s.DatabaseType = 1;
    const QByteArray mysql = f.generate(s);
    EXPECT_TRUE(mysql.contains("   ItemsPerPage=15\r\n"));
    // The unterminated "End If" of the plain source shows that the plain file, not the Access one,
    // was used.
    EXPECT_TRUE(mysql.endsWith("Response.Write \"no db\"\r\nEnd If\r\n%>"));
    EXPECT_TRUE(f.messages.isEmpty());
}

// In PHP every variable takes "$" and arrays use array(...). DecorateAfter keeps "</b>" unescaped,
// and InternetSearchURL moves into the block before RootReplaceURL. With MySQL, config.php is
// included before the trailer, and the MySQL source ends the script ahead of "?>".
TEST(SearchScriptFile, PhpWithMySqlFileIsWrittenWhole)
{
    ScriptFolder f;
    SearchScriptSettings s = sampleSettings(2);
    s.UseDatabaseSearch = 1;
    s.DatabaseType = 1;
    const QByteArray expected = crlf(R"(<?php 

//Translate search result info into your language
$StrYourSearch="Your search"; //Your search
$StrNewSearch="New Search"; //New Search
$StrCloseWindow="Close Window"; //Close Window
$StrFind="Find"; //Find
$StrItems="items"; //items
$strResultPage="Result Page"; //Result Page
$strPrevious="Previous"; //Previous
$strNext="Next"; //Next

//Options for the search engine
$MatchingStrategy=2; //0:Use all words,1:Use any words,2:Use exact phrase
$SearchStrategy=4; //0:search all text,1:Search title,2:Search keywords,3:Search description,4:Search File name
$ItemsPerPage=15; //Display how many items of search result on per page
$MatchCaseSensitive=1; //0:Not case sensitive,1:case sensitive
$ResultLinkTarget="_blank"; //default value: "", can be "_self", "_top", "_blank", "_parent" or name you defined
$SearchFormFrame="searchbox"; //The search box frame name
$OutputTarget="result"; //default value: "result", can be "_self", "_top", "_parent" or name you defined
$ChangeLinkCaseProp=2; //0:Unchanged,1:to lower case,2:to upper case
$NumberSearchResult=1; //0:Not display,1:Display number
$OutputMaxCharsPerResultText=250; //how many characters of search result text will be output, default value: 200
$OutPutResultTitle=1; //0: not output,1: output
$OutPutResultText=0; //0: not output,1: output
$OutPutResultUrl=1; //0: not output,1: output
$OutPutResultInfo=0; //0: not output,1: output
$OutputFileSize=1; //0: not output,1: output
$OutputFileDate=0; //0: not output,1: output
$NoHorizLine=1; //0: has Horizontal lines,1: no
$NoPoweredBy=0; //0: has Powered By info,1: no
$arrResultTitleFont=array("",0,'3','Arial',0,'#0000ff',1);
$arrResultTextFont=array("",0,'2','Verdana',1,'#000000',0);
$arrResultUrlFont=array("",1,'2','Arial',0,'#008000',0);
$arrResultInfoFont=array("",0,'1','Tahoma',3,'#cc0033',0);
$arrHitTitleFont=array("hit",1,'4','Arial',2,'#ff0000',1);
$arrHitTextFont=array("",0,'2','Courier New',2,'#563412',0);
$DecorateBefore="<b>"; //Decorate HTML code before search results
$DecorateAfter="</b>"; //Decorate HTML code after search results
$AddLinksParameters="?from=search"; //Add parameters to the search result link
$ExcludedSearchWords=array("and","or");
$InternetSearchURL="https://find.test/search?q=";
$RootReplaceURL="http://www.example.com/";

include("config.php");

$VXRWebsite="https://maker.test/";$VXREmail="help@maker.test";$VXRAuthor="Maker Ltd";$CurScriptType="PHP";$bNoSpace=0;mysql_connect($host);

// end
?>)");
    EXPECT_EQ(f.generate(s), expected);

    // Without the database: the plain script and no configuration include. The
    // Access choice means nothing to PHP.
    s.DatabaseType = 0;
    const QByteArray plain = f.generate(s);
    EXPECT_FALSE(plain.contains("config.php"));
    // Derives the plain expectation from the MySQL one by deleting the include and swapping the
    // source text, so the two cases may differ only there.
    QByteArray plainExpected = expected;
    plainExpected.replace("include(\"config.php\");\r\n\r\n", "")
        .replace("mysql_connect($host);\r\n\r\n// end\r\n", "function run() {}\r\n");
    EXPECT_EQ(plain, plainExpected);
    EXPECT_TRUE(f.messages.isEmpty());
}

TEST(SearchScriptFile, BlockValuesFollowTheirOptions)
{
    ScriptFolder f;
    SearchScriptSettings s = sampleSettings(0);
    // Two lines with a backslash and a quote.
    s.DecorateBefore = "<b>\r\nx\\\"y";
    // Percent signs and %d or %s must come through unchanged, which shows that values are not used
    // as format strings.
    s.AddLinksParameters = "?q=a%20b&p=%d%s";
    s.TRANSLATEFind = "100% %s";
    // Row 8 is one of the no-space rows, so the trailer is expected to say bNoSpace=1.
    s.SelCodePage = 8;
    // With links not replaced, RootReplaceURL is written empty.
    s.UseLinksType = 0;
    const QByteArray js = f.generate(s);
    // The CR LF pair is dropped, the backslash is doubled and the quote is escaped, so <b>, CR LF,
    // x\"y becomes <b>x\\\"y.
    EXPECT_TRUE(js.contains("\r\nDecorateBefore=\"<b>x\\\\\\\"y\"; //Decorate HTML code before"));
    EXPECT_TRUE(js.contains("\r\nAddLinksParameters=\"?q=a%20b&p=%d%s\"; //Add"));
    EXPECT_TRUE(js.contains("\r\nStrFind=\"100% %s\"; //Find\r\n"));
    EXPECT_TRUE(js.contains("CurScriptType=\"JS\";bNoSpace=1;eval(unescape(\""));
    EXPECT_TRUE(js.contains("\r\nRootReplaceURL=\"\";\r\n\r\nVXRWebsite="));

    // Other forms of words are on unless the block says otherwise.
    EXPECT_FALSE(js.contains("SearchWordForms"));
    // SearchWordForms is written only when it is 0, between bNoSpace and eval; the value 1 writes
    // nothing.
    s.SearchWordForms = 0;
    EXPECT_TRUE(f.generate(s).contains("bNoSpace=1;SearchWordForms=0;eval(unescape(\""));
    s.SearchWordForms = 1;

    // The root replacement address is used for one site with replaced links only.
    s.UseLinksType = 1;
    // Multi-site mode empties the address even with replaced links; mode 0 writes it.
    s.IndexSiteNumMode = 1;
    EXPECT_TRUE(f.generate(s).contains("\r\nRootReplaceURL=\"\";\r\n"));
    s.IndexSiteNumMode = 0;
    EXPECT_TRUE(f.generate(s).contains("\r\nRootReplaceURL=\"http://www.example.com/\";\r\n"));
    // A user name and password in the site's address stay out of the published script.
    const QByteArray plainRoot = s.ReplaceURL;
    // Each variant must reduce to the bare scheme and host. In the one with two "@", everything up
    // to the last "@" is removed, so a password that holds "@" is not partly kept.
    for (const QByteArray &root : { QByteArray("http://alice:pw@www.example.com/"),
             QByteArray("http://alice@www.example.com/"),
             QByteArray("http://a:p@ss@www.example.com/") }) {
        s.ReplaceURL = root;
        const QByteArray script = f.generate(s);
        EXPECT_TRUE(script.contains("\r\nRootReplaceURL=\"http://www.example.com/\";\r\n"))
            << root.constData();
        EXPECT_FALSE(script.contains("alice")) << root.constData();
        EXPECT_FALSE(script.contains("@www")) << root.constData();
    }
    // Restores the plain address so the class cases below see the sample value.
    s.ReplaceURL = plainRoot;

    // Class names only where the class is chosen and the format is not.
    const struct
    {
        int specify;
        int noFormat;
        const char *written;
    } classes[] = { { 1, 1, "\"cls\"" }, { 0, 1, "\"\"" }, { 1, 0, "\"\"" }, { 1, 2, "\"\"" } };
    // Only specify 1 with noFormat 1 writes "cls", and a noFormat of 2 counts as unchosen. The
    // second array item is the noFormat value itself, whichever it is.
    for (const auto &c : classes) {
        s.fonts[FontResultText] = { c.specify, "cls", c.noFormat, 2, "Arial", 0, 0, 0 };
        EXPECT_TRUE(f.generate(s).contains(QByteArray("\r\narrResultTextFont=new Array(")
            + c.written + ',' + QByteArray::number(c.noFormat) + ",'2',"))
            << c.specify << " " << c.noFormat;
    }
}

// Colours hold red in the lowest byte. For example, 16711680 is 0xFF0000, which gives red 00,
// green 00 and blue ff, written as "#0000ff".
TEST(SearchScriptFile, ColoursAreRedGreenBlueFromTheLowByteUp)
{
    ScriptFolder f;
    SearchScriptSettings s = sampleSettings(0);
    const struct
    {
        int color;
        const char *written;
    } cases[] = { { 16711680, "#0000ff" }, { 32768, "#008000" }, { 3342540, "#cc0033" },
        { 0, "#000000" }, { 0x00ffffff, "#ffffff" }, { 0x010a0b0c, "#0c0b0a" } };
    // 0x010a0b0c gives "#0c0b0a": the bytes 0c, 0b and 0a are read from the low end, and the top
    // byte 01 is dropped.
    for (const auto &c : cases) {
        s.fonts[FontHitText].Color = c.color;
        EXPECT_TRUE(f.generate(s).contains(
            QByteArray("arrHitTextFont=new Array(\"\",0,'2','Courier New',2,'") + c.written
            + "',0);\r\n"))
            << c.color;
    }
}

// Values with quotes, backslashes, dollar signs or line breaks must be escaped for the target
// language so that they cannot close their literals early.
TEST(SearchScriptFile, ValuesCannotEndTheirLiterals)
{
    ScriptFolder f;
    for (const int type : { 0, 2 }) {
        const bool php = type == 2;
        const QByteArray p = php ? "$" : "";
        // Only PHP escapes "$", since its double-quoted strings expand variables; JavaScript keeps
        // it as is.
        const QByteArray dollar = php ? "\\$" : "$";
        SearchScriptSettings s = sampleSettings(type);
        s.TRANSLATEYourSearch = "say \"hi\" \\ $x";
        s.LinkTarget = "a\"b";
        s.OutPutNewWinProp = "c\\d";
        s.SearchFormFrame = "$frame";
        s.OutPutTarget = "\"";
        s.AddLinksParameters = "?a=\"$b\"";
        // The face goes into a single-quoted literal. Its apostrophe is escaped and its backslash
        // doubled in both languages, while its double quotes are escaped only in JavaScript.
        s.fonts[FontHitTitle] = { 1, "my\"class", 1, 4, "O'Neil \\ \"x\"", 2, 255, 1 };
        s.DecorateBefore = "<a href=\"$u\">\rline\nend\\";
        // Escaped like any other value: each of the backslashes is doubled and the quote gets one,
        // giving file:\\\\server\\\"share\" followed by the dollar sign.
        s.ReplaceURL = "file:\\\\server\\\"share\"$";
        // Items in literal form: read back, then written for the language.
        s.ExcludedSearchWords = "\\\\,\\\",$";
        const QByteArray out = f.generate(s);
        // The three excluded items read back as \\, \" and $; they are written again in the same
        // literal form, with only the dollar escaped for PHP.
        const QByteArray expectedLines[] = {
            p + "StrYourSearch=\"say \\\"hi\\\" \\\\ " + dollar + "x\"; //Your search\r\n",
            p + "ResultLinkTarget=\"a\\\"b\"; //default",
            p + "SearchFormFrame=\"" + dollar + "frame\"; //The search",
            p + "OutputTarget=\"\\\"\"; //default",
            p + "AddLinksParameters=\"?a=\\\"" + dollar + "b\\\"\"; //Add",
            p + "arrHitTitleFont=" + (php ? "array" : "new Array")
                + "(\"my\\\"class\",1,'4','O\\'Neil \\\\ " + (php ? "\"x\"" : "\\\"x\\\"")
                + "',2,'#ff0000',1);\r\n",
            // Only CR LF pairs are dropped; a lone CR or LF is escaped.
            p + "DecorateBefore=\"<a href=\\\"" + dollar + "u\\\">\\rline\\nend\\\\\"; //Decorate",
            p + "RootReplaceURL=\"file:\\\\\\\\server\\\\\\\"share\\\"" + dollar + "\";\r\n",
            p + "ExcludedSearchWords=" + (php ? "array(" : "[") + "\"\\\\\",\"\\\"\",\"" + dollar
                + "\"" + (php ? ")" : "]") + ";\r\n",
        };
        for (const QByteArray &line : expectedLines)
            EXPECT_TRUE(out.contains("\r\n" + line)) << type << ": " << line.toStdString();
        // The new-window property line exists only in the JavaScript block.
        if (!php) {
            EXPECT_TRUE(out.contains("\r\nOutPutNewWindowProperty=\"c\\\\d\";\r\n"));
        }
    }
}

TEST(SearchScriptFile, MissingSecondSourceStopsAfterTheBlock)
{
    for (const int type : { 1, 2 }) {
        // A fresh fixture for each type, since each pass deletes one source file.
        ScriptFolder f;
        SearchScriptSettings s = sampleSettings(type);
        s.UseDatabaseSearch = 1;
        s.DatabaseType = type == 1 ? 0 : 1;
        const QString missing = f.scripts
            + (type == 1 ? "/ASP/access/searchfuncaccess.asp" : "/PHP/mysql/searchfuncmysql.php");
        ASSERT_TRUE(QFile::remove(missing));
        // When the database source cannot be opened, the writer returns false and reports its full
        // path in one message.
        const QByteArray out = f.generate(s, false);
        // ASP output stops after the closing script tag, before the <% section. PHP output stops
        // right after the trailer variables, before any source text.
        EXPECT_EQ(f.messages,
            QStringList { "Open file \"" + missing + "\" for read failure! Please retry later." });
        // What was written so far stays: everything up to the second source.
        EXPECT_TRUE(type == 1 ? out.endsWith("\"));\r\n\r\n</script>\r\n\r\n")
                              : out.endsWith("$CurScriptType=\"PHP\";$bNoSpace=0;"))
            << out.right(60).toStdString();
    }
}

TEST(SearchScriptFile, NoSpaceCharsetsAreTheEastAsianRows)
{
    // The exact rows that give bNoSpace=1; every other row, including two on each side outside 0
    // to kCharsetCount-1, must give false.
    const std::set<int> noSpace = { 3, 4, 5, 6, 7, 8, 9, 13, 14, 15, 26, 27, 41 };
    for (int row = -2; row < kCharsetCount + 2; ++row)
        EXPECT_EQ(IsNoSpaceCharset(row), noSpace.count(row) == 1) << row;
    ScriptFolder f;
    SearchScriptSettings s = sampleSettings(2);
    // Row 27 is in the set, so the PHP trailer is expected to carry $bNoSpace=1 directly before
    // the plain source.
    s.SelCodePage = 27;
    EXPECT_TRUE(f.generate(s).contains("$CurScriptType=\"PHP\";$bNoSpace=1;function run()"));
}

TEST(ExcludedWords, ConvertsToQuotedItems)
{
    const struct
    {
        const char *list;
        const char *converted;
    } cases[] = {
        { "and,or,the", R"("and","or","the")" },
        { "a", R"("a")" },
        { "", R"("")" },
        { "a,,b", R"("a","","b")" },
        { "a,,,b", R"("a",",","b")" },
        { "a b,c d", R"("a b","c d")" },
        { " a , b ", R"(" a "," b ")" },
        { R"(\\,\",')", R"("\\","\"","\'")" },
        { "<,>,,,.,?", R"("<",">",",",".","?")" },
        { "%s,%d", R"("%s","%d")" },
        { ",", R"(",")" },
        { ",,a", R"(",","a")" },
        { "a,,", R"("a",",")" },
        // Ends the conversion leaves open: a lone separator at either end gives an
        // empty item instead of an unterminated literal.
        { "a,", R"("a","")" },
        { ",a", R"("","a")" },
        { "a,,,,b", R"("a",",","","b")" },
    };
    // The cases show that two commas in a row give an empty item, three give an item that is one
    // comma, and four give a comma item and then an empty one; for example, "a,,,b" becomes
    // "a",",","b". Items already in literal form keep their escapes, and a bare apostrophe gains a
    // backslash.
    const ScriptLiteral js(ScriptLanguage::JavaScript, kUtf8CharsetRow);
    for (const auto &c : cases)
        EXPECT_EQ(ConvertExcludedWords(c.list, js), QByteArray(c.converted)) << c.list;
}

TEST(ExcludedWords, EveryCommaPatternGivesWellFormedItems)
{
    // Items here hold no quotes, so a well-formed list is quoted items between commas.
    const QRegularExpression wellFormed(QStringLiteral(R"(^"[^"]*"(,"[^"]*")*$)"));
    // Tries every string of 'w' and ',' from 1 to 10 characters, 2046 lists in all, with bit i
    // choosing character i.
    for (int length = 1; length <= 10; ++length) {
        for (int bits = 0; bits < (1 << length); ++bits) {
            QByteArray list;
            for (int i = 0; i < length; ++i)
                list += (bits >> i) & 1 ? ',' : 'w';
            // For the round-trip check below, "w,,,w" gives "w",",","w"; removing the quotes gives
            // w,,,w back, so no comma is dropped or added.
            const QByteArray converted = ConvertExcludedWords(
                list, ScriptLiteral(ScriptLanguage::JavaScript, kUtf8CharsetRow));
            EXPECT_TRUE(wellFormed.match(QString::fromLatin1(converted)).hasMatch())
                << list.toStdString() << " -> " << converted.toStdString();
            // Nothing of the list is lost: only quotes are added.
            EXPECT_EQ(QByteArray(converted).replace("\"", ""), list);
        }
    }
}

// WriteMySqlConfig writes config.php into the given folder, with the connection values escaped as
// PHP literals and owner-only permissions.
TEST(MySqlConfig, WritesTheConnectionSettingsForTheOwnerOnly)
{
    test::TempDir dir;
    QStringList messages;
    BuildReport report;
    report.message = [&](const QString &text) { messages << text; };

    // An older file readable by everyone is replaced and narrowed.
    const QString path = dir.write("out/config.php", "old content that is longer than the new");
    // Group and others can read the file before the call; the check below expects mode 0600 after
    // it.
    ASSERT_TRUE(QFile::setPermissions(path,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther));
    // The password holds "$", a quote and a backslash, which the PHP literal must write as \$, \"
    // and \\.
    const MySqlSettings s { "db.local", "web", "pa$s\"w\\d", "VXRWebDataDB", "VXRTableIndexData",
        "VXRTableWordList", kUtf8CharsetRow, "abcd-efgh-jkmn-pqrs-tuvw-xyz2" };
    ASSERT_TRUE(WriteMySqlConfig(dir.file("out"), s, report));
    EXPECT_EQ(test::readFile(path), crlf(R"(<?php
//Settings of mysql database connection
//The host,user and password for MySQL you can get from your host provider, and sometime you can get only
//one database and have a fixed database name, you need to assign the name to $databasename below.

$host="db.local"; // MySQL hostname, default: "localhost"
$user="web"; // MySQL user, default: "root"
$password="pa\$s\"w\\d"; // MySQL password, default: ""
$databasename="VXRWebDataDB"; // Name of the database
$tabledataname="VXRTableIndexData"; // Name of the table Index-Data
$tablewordname="VXRTableWordList"; // Name of the table Word-List
$installkey="abcd-efgh-jkmn-pqrs-tuvw-xyz2"; // What installdb.php asks for in a browser; keep it secret
?>
)"));
    struct stat info = {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    // Masks st_mode to its permission bits, so the file type bits cannot affect the check.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A new file is created with the same mode.
    ASSERT_TRUE(QFile::remove(path));
    // This time the folder is given with a trailing "/"; the file must still appear at the same
    // path and be created with mode 0600.
    ASSERT_TRUE(WriteMySqlConfig(dir.file("out") + "/", s, report));
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(messages.isEmpty());
}

TEST(MySqlConfig, ReportsAFileThatCannotBeCreated)
{
    test::TempDir dir;
    QStringList messages;
    BuildReport report;
    report.message = [&](const QString &text) { messages << text; };
    // The folder does not exist, so creation fails. Default MySqlSettings are enough because
    // nothing is written, and the message names the full file path and holds a line break.
    EXPECT_FALSE(WriteMySqlConfig(dir.file("missing"), {}, report));
    EXPECT_EQ(messages,
        QStringList { "Can't create file '" + dir.file("missing/config.php")
            + "' for write!\nPlease retry again." });
}
