#include "shell/OutputInfoBar.h"

#include "app/OutputLogModel.h"

#include <QScrollBar>
#include <QTextBlock>

namespace vexora {

OutputInfoBar::OutputInfoBar(OutputLogModel &log, QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("OutputLog"));
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text = log.text();
    setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    connect(&log, &OutputLogModel::written, this, &OutputInfoBar::write);
    connect(&log, &OutputLogModel::cleared, this, &QPlainTextEdit::clear);
}

void OutputInfoBar::write(const QString &line, int mode)
{
    // The field holds the log's text with plain line feeds; it always ends in
    // one, so its last block is empty and the block before it is the last line.
    QString text = line;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (mode == OutputLogModel::ReplaceLast && document()->blockCount() > 1) {
        cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor);
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    }
    cursor.insertText(text + QLatin1Char('\n'));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

} // namespace vexora
