#include "app/OutputLogModel.h"

#include <QSignalSpy>

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace vexora;

TEST(OutputLog, AppendsReplacesAndStampsLines)
{
    OutputLogModel log;
    log.setClock([] { return QTime(13, 4, 5, 7); });
    log.OutputLog("first");
    log.OutputLog("second");
    log.OutputLog("replaced", OutputLogModel::ReplaceLast);
    EXPECT_EQ(log.text(), "first\r\nreplaced\r\n");
    log.OutputLog("timed", OutputLogModel::Append, true);
    EXPECT_EQ(log.lines().last(), "timed Time: 04:05:07"); // minute, second, millisecond
    log.setClock([] { return QTime(0, 0, 0, 123); });
    log.OutputLog("ms", OutputLogModel::Append, true);
    EXPECT_EQ(log.lines().last(), "ms Time: 00:00:123");
    log.OutputLog("ignored", 7, true);
    EXPECT_EQ(log.lines().last(), " Time: 00:00:123");
}

TEST(OutputLog, ReplacingTheOnlyLineAndLinesWithBreaks)
{
    OutputLogModel log;
    log.OutputLog("only");
    log.OutputLog("new", OutputLogModel::ReplaceLast);
    EXPECT_EQ(log.text(), "new\r\n");
    log.OutputLog("\r\nIndexing finished -  3 file(s) have been indexed\r\n");
    EXPECT_EQ(log.text(), "new\r\n\r\nIndexing finished -  3 file(s) have been indexed\r\n\r\n");
    log.OutputLog("last", OutputLogModel::ReplaceLast);
    EXPECT_EQ(log.text(), "new\r\n\r\nIndexing finished -  3 file(s) have been indexed\r\nlast\r\n");
}

TEST(OutputLog, TellsListenersWhatWasWritten)
{
    OutputLogModel log;
    log.setClock([] { return QTime(1, 2, 3, 4); });
    QSignalSpy written(&log, &OutputLogModel::written);
    QSignalSpy cleared(&log, &OutputLogModel::cleared);
    log.OutputLog("line", OutputLogModel::ReplaceLast, true);
    log.clear();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0][0].toString(), "line Time: 02:03:04");
    EXPECT_EQ(written[0][1].toInt(), 1);
    EXPECT_EQ(cleared.size(), 1);
    EXPECT_TRUE(log.text().isEmpty());
}

TEST(OutputLog, WithoutKeepingTheTextOnlyTheLastLineStays)
{
    OutputLogModel log;
    log.setKeepText(false);
    QSignalSpy written(&log, &OutputLogModel::written);
    for (int i = 0; i < 1000; ++i)
        log.OutputLog(QStringLiteral("line %1").arg(i));
    EXPECT_EQ(log.text(), "line 999\r\n");
    log.OutputLog("replaced", OutputLogModel::ReplaceLast);
    EXPECT_EQ(log.text(), "replaced\r\n");
    log.OutputLog("two\r\nparts");
    EXPECT_EQ(log.text(), "parts\r\n");
    EXPECT_EQ(written.size(), 1002); // every line still reaches the listeners
}

TEST(OutputLog, ControlCharactersAreShownNotPassedOn)
{
    // What a site sent may reach a line; a terminal or log file must only show it.
    OutputLogModel log;
    QSignalSpy written(&log, &OutputLogModel::written);
    log.OutputLog(QStringLiteral("Get page \"x\x1b]0;title\x07\" failure!\rproject finished OK"));
    const QString shown = QStringLiteral("Get page \"x\\x1B]0;title\\x07\" failure!\\x0Dproject finished OK");
    EXPECT_EQ(log.lines().last(), shown);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0][0].toString(), shown);
}
