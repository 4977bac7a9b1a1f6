#pragma once

#include <QObject>
#include <QString>
#include <QTime>

#include <functional>

namespace vexora {

// The text of the output log, without any widget: the Output Info Bar shows it,
// the unattended run prints each line. Lines end in CR LF as in the log field.
class OutputLogModel : public QObject
{
    Q_OBJECT
public:
    enum Mode { Append = 0, ReplaceLast = 1 };

    explicit OutputLogModel(QObject *parent = nullptr);

    // Mode 0 appends the text as a new line, mode 1 replaces the last line; with
    // time, " Time: mm:ss:ms" is added.
    void OutputLog(const QString &text, int mode = Append, bool withTime = false);
    void clear();
    const QString &text() const { return m_text; }
    // Every line of the log, without line ends.
    QStringList lines() const;

    void setClock(std::function<QTime()> clock) { m_clock = std::move(clock); }
    // Without a window nothing shows the whole text: only the last line is kept
    // (for replacing it), so a long run does not hold every line in memory.
    void setKeepText(bool keep) { m_keepText = keep; }

Q_SIGNALS:
    // One call of OutputLog: the text as written (time included) and its mode.
    void written(const QString &line, int mode);
    void cleared();

private:
    QString m_text;
    std::function<QTime()> m_clock;
    bool m_keepText = true;
};

} // namespace vexora
