/*
 * Keeps the log as one CR LF-joined text and reports each write through the written signal, which
 * carries the line with its time but without the line end.
 */
#include "app/OutputLogModel.h"

#include "util/DisplayText.h"

namespace vexora {

OutputLogModel::OutputLogModel(QObject *parent) : QObject(parent), m_clock(&QTime::currentTime) {}

void OutputLogModel::OutputLog(const QString &text, int mode, bool withTime)
{
    // Lines name what sites sent: shown, never acted on by a terminal.
    QString line = ShowControls(text);
    if (mode == Append) {
        m_text += line;
    } else if (mode == ReplaceLast) {
        // Drops the final CR LF, then cuts back to just after the previous line's CR LF. So
        // "a\r\nb\r\n" becomes "a\r\n", and a text of one line empties.
        m_text.chop(2);
        const qsizetype cr = m_text.lastIndexOf(QLatin1Char('\r'));
        // Keep the carriage return and the character after it (its line feed).
        m_text.truncate(cr < 0 ? 0 : qMin(m_text.size(), cr + 2));
        m_text += line;
    }
    if (withTime) {
        const QTime now = m_clock();
        const QString time = QStringLiteral(" Time: %1:%2:%3")
                                     .arg(now.minute(), 2, 10, QLatin1Char('0'))
                                     .arg(now.second(), 2, 10, QLatin1Char('0'))
                                     .arg(now.msec(), 2, 10, QLatin1Char('0'));
        m_text += time;
        line += time;
    }
    m_text += QStringLiteral("\r\n");
    if (!m_keepText) {
        // Searching from size - 3 skips the CR LF just added, so "a\r\nb\r\n" keeps only "b\r\n".
        const qsizetype end = m_text.lastIndexOf(QStringLiteral("\r\n"), m_text.size() - 3);
        if (end >= 0)
            m_text.remove(0, end + 2);
    }
    Q_EMIT written(line, mode);
}

void OutputLogModel::clear()
{
    m_text.clear();
    Q_EMIT cleared();
}

QStringList OutputLogModel::lines() const
{
    QStringList out = m_text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace vexora
