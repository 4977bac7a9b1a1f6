/*
 * Turns a task's schedule into the five cron time fields plus shell date tests and back, builds
 * and reads the program's own crontab lines, and works out when a schedule next runs and how it
 * reads in words. toLine writes its pieces in a fixed order: time fields, the -ge and -le date
 * tests, variable assignments, the timeout, then program, log, list file, marker and name.
 * fromLine reads them back with Reader in exactly that order, so the two must change together.
 * time() accepts only fields that setTime would write again itself, which keeps the round trip
 * exact.
 */
#include "schedule/TaskEntry.h"

#include "platform/Translator.h"

namespace vexora::schedule {

namespace {

// The marker stands between the command and the task name. fromLine checks for it first to pass
// over every other line cheaply, then requires it once more just before the name.
constexpr char kMarker[] = " # vexora-task ";
// The start of a shell test on today's date. The percent signs are escaped because cron turns an
// unescaped % into the command's input.
constexpr char kToday[] = "[ \"$(date +\\%Y\\%m\\%d)\" ";
// yyyyMMdd dates compare as plain numbers in calendar order, since the year outranks the month and
// the month outranks the day, so the shell's -ge and -le tests are enough.
constexpr char kDateFormat[] = "yyyyMMdd";
// The weekday names as cron counts them (0 = Sunday).
constexpr const char *kWeekdays[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                      "Saturday" };

// Gives the test followed by "&&", which runs the rest of the line only when the test holds. For
// example, "-ge" followed by the start's eight digits.
QByteArray dateTest(const char *comparison, const QDate &date)
{
    return kToday + QByteArray(comparison) + ' ' + date.toString(QLatin1String(kDateFormat)).toLatin1()
        + " ] && ";
}

// Reads the line's parts in order; any surprise makes the line foreign.
class Reader
{
public:
    explicit Reader(QByteArrayView text) : m_text(text) {}

    bool atEnd() const { return m_at >= m_text.size(); }
    // Consumes the literal only on a full match. On a mismatch the position stays where it was, so
    // the caller can try another literal.
    bool take(QByteArrayView literal)
    {
        if (!m_text.sliced(m_at).startsWith(literal))
            return false;
        m_at += literal.size();
        return true;
    }
    // Reads a run of ASCII digits. With count set, a run of any other length fails, and on failure
    // the position is unchanged.
    std::optional<QByteArray> digits(qsizetype count = -1)
    {
        qsizetype end = m_at;
        while (end < m_text.size() && m_text[end] >= '0' && m_text[end] <= '9')
            ++end;
        if (end == m_at || (count >= 0 && end - m_at != count))
            return std::nullopt;
        QByteArray value = m_text.sliced(m_at, end - m_at).toByteArray();
        m_at = end;
        return value;
    }
    // Needs exactly eight digits that also form a real date, so a month of 13 is refused even
    // though the digits are read.
    std::optional<QDate> date()
    {
        const std::optional<QByteArray> text = digits(8);
        if (!text)
            return std::nullopt;
        const QDate value = QDate::fromString(QString::fromLatin1(*text), QLatin1String(kDateFormat));
        return value.isValid() ? std::optional(value) : std::nullopt;
    }
    // A word in single quotes as shellQuoted writes it.
    std::optional<QString> quoted()
    {
        if (!take("'"))
            return std::nullopt;
        QByteArray value;
        while (!atEnd()) {
            // The escaped quote is tried before the plain one, or the quote that starts '\'' would
            // end the word. So 'it'\''s' reads back as it's.
            if (take("'\\''")) {
                value += '\'';
            } else if (take("'")) {
                return QString::fromUtf8(value);
            } else {
                value += m_text[m_at++];
            }
        }
        // A word with no closing quote fails the whole line.
        return std::nullopt;
    }
    // A shell variable name: a letter or underscore, then letters, digits or underscores.
    std::optional<QByteArray> identifier()
    {
        qsizetype end = m_at;
        const auto isWordChar = [](char c, bool first) {
            return c == '_' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (!first && c >= '0' && c <= '9');
        };
        while (end < m_text.size() && isWordChar(m_text[end], end == m_at))
            ++end;
        if (end == m_at)
            return std::nullopt;
        QByteArray value = m_text.sliced(m_at, end - m_at).toByteArray();
        m_at = end;
        return value;
    }
    qsizetype position() const { return m_at; }
    void setPosition(qsizetype at) { m_at = at; }
    QByteArrayView rest() const { return m_text.sliced(m_at); }

private:
    QByteArrayView m_text;
    qsizetype m_at = 0;
};

// A text cron could take apart: "%" starts the input of the command and a line
// end ends the entry.
bool writable(const QString &text)
{
    // Tab and the other characters below 0x20 are refused along with DEL.
    for (const QChar c : text)
        if (c == u'%' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

int cronWeekday(const QDate &date)
{
    // Qt counts Monday 1 through Sunday 7. The remainder turns Sunday into 0 and leaves the
    // others, so Monday stays 1.
    return date.dayOfWeek() % 7;
}

bool runsOn(const TaskTime &time, const QDate &day)
{
    // Days before the start's date or after the end never run; a null end sets no limit.
    const QDate first = time.start.date();
    if (day < first || (time.end.isValid() && day > time.end))
        return false;
    switch (time.frequency) {
    case Once:
        return day == first;
    case Daily:
        return true;
    case Weekly:
        return day.dayOfWeek() == first.dayOfWeek();
    case Monthly:
        // A monthly task started on the 31st matches only months that have a 31st.
        return day.day() == first.day();
    default:
        return false;
    }
}

} // namespace

std::optional<QDateTime> nextRunTime(const TaskTime &time, const QDateTime &now)
{
    if (!time.start.isValid())
        return std::nullopt;
    // Seconds are dropped, as cron works in whole minutes.
    const QTime at(time.start.time().hour(), time.start.time().minute());
    // The search starts at today or at the first day, whichever is later. Today's own time is
    // still checked below, so a 02:30 run already past at 10:00 moves on to the next matching day.
    QDate day = std::max(now.date(), time.start.date());
    // A monthly task on the 31st may wait two months; nothing waits longer.
    for (int i = 0; i < 100; ++i, day = day.addDays(1)) {
        if (time.end.isValid() && day > time.end)
            return std::nullopt;
        if (!runsOn(time, day))
            continue;
        // A time the clock skips at a daylight saving change comes out just
        // after the change, where cron runs it too.
        const QDateTime candidate(day, at);
        if (candidate.isValid() && candidate > now)
            return candidate;
    }
    // No matching day within 100 days, as with a once task whose day has passed: runsOn never
    // matches again.
    return std::nullopt;
}

// A once task returns early, so it never gets the "until" part. Any frequency other than the first
// three reads as monthly.
QString scheduleText(const TaskTime &time, const Translator &translator)
{
    const QString at = time.start.time().toString(QStringLiteral("HH:mm"));
    const QString first = time.start.date().toString(Qt::ISODate);
    QString text;
    switch (time.frequency) {
    case Once:
        return translator.Translate("At %1 on %2").arg(at, first);
    case Daily:
        text = translator.Translate("At %1 every day, starting %2").arg(at, first);
        break;
    case Weekly:
        text = translator.Translate("At %1 every %2 of every week, starting %3")
                       .arg(at, translator.Translate(kWeekdays[cronWeekday(time.start.date())]), first);
        break;
    default:
        text = translator.Translate("At %1 on day %2 of every month, starting %3")
                       .arg(at, QString::number(time.start.date().day()), first);
        break;
    }
    if (time.end.isValid())
        text += translator.Translate(", until %1").arg(time.end.toString(Qt::ISODate));
    return text;
}

// Guesses the frequency from which fields are "*", then rebuilds the fields with setTime and
// compares. "30 2 * * 1" with a Tuesday as its first day rebuilds as "30 2 * * 2" and is refused.
// A leading zero such as "05" and a range such as "1-5" are refused the same way.
std::optional<TaskTime> TaskEntry::time() const
{
    const QList<QByteArray> parts = fields.split(' ');
    // A schedule needs the first-day test, since the start date comes only from it.
    if (parts.size() != 5 || !from.isValid())
        return std::nullopt;
    bool minuteOk = false, hourOk = false;
    const int minute = parts[0].toInt(&minuteOk);
    const int hour = parts[1].toInt(&hourOk);
    if (!minuteOk || !hourOk || !QTime::isValid(hour, minute, 0))
        return std::nullopt;
    TaskTime time;
    time.start = QDateTime(from, QTime(hour, minute));
    time.end = until;
    if (parts[2] == "*" && parts[4] == "*")
        time.frequency = Daily;
    else if (parts[2] == "*")
        time.frequency = Weekly;
    else if (parts[3] == "*")
        time.frequency = Monthly;
    else
        time.frequency = Once;
    // Only fields exactly as setTime writes them for this schedule are understood.
    TaskEntry written;
    written.setTime(time);
    if (written.fields != fields || written.until != until)
        return std::nullopt;
    // The until a once task carries is its own day. The caller gets no end instead, and setTime
    // adds that day back when writing.
    if (time.frequency == Once)
        time.end = QDate();
    return time;
}

// Minute and hour are written without leading zeros, so 2:05 becomes "5 2". A weekly task takes
// its weekday from the start date, a monthly one its day of month.
void TaskEntry::setTime(const TaskTime &time)
{
    const QDate day = time.start.date();
    const QByteArray minute = QByteArray::number(time.start.time().minute());
    const QByteArray hour = QByteArray::number(time.start.time().hour());
    QByteArray dayOfMonth = "*", month = "*", weekday = "*";
    switch (time.frequency) {
    case Once:
        dayOfMonth = QByteArray::number(day.day());
        month = QByteArray::number(day.month());
        break;
    case Weekly:
        weekday = QByteArray::number(cronWeekday(day));
        break;
    case Monthly:
        dayOfMonth = QByteArray::number(day.day());
        break;
    default:
        break;
    }
    fields = minute + ' ' + hour + ' ' + dayOfMonth + ' ' + month + ' ' + weekday;
    from = day;
    // A task that runs once ends on its day, so it does not run again a year later.
    until = time.frequency == Once ? day : time.end;
}

// Every text is checked before anything is built, so a refused task yields no partial line. Paths
// and values are single-quoted for the shell. The name is not quoted: it follows " # ", which
// starts a shell comment, and is only read back by fromLine.
std::optional<QByteArray> TaskEntry::toLine(QString *error) const
{
    QStringList texts = { name, program, logFile, listFile };
    for (const auto &[variable, value] : environment)
        texts << variable << value;
    for (const QString &text : texts) {
        if (!writable(text)) {
            if (error)
                *error = QStringLiteral("\"%1\" cannot be written into a crontab line: it holds a \"%\" "
                                        "or a control character.")
                                 .arg(text);
            return std::nullopt;
        }
    }
    QByteArray line = fields + ' ';
    if (from.isValid())
        line += dateTest("-ge", from);
    if (until.isValid())
        line += dateTest("-le", until);
    for (const auto &[variable, value] : environment)
        line += variable.toUtf8() + '=' + shellQuoted(value).toUtf8() + ' ';
    // timeout ends the run after the limit; with 0 the prefix is left out.
    if (hoursLimit > 0)
        line += "timeout " + QByteArray::number(hoursLimit) + "h ";
    line += shellQuoted(program).toUtf8() + " --headless --log=" + shellQuoted(logFile).toUtf8() + " -i:@"
        + shellQuoted(listFile).toUtf8() + kMarker + name.toUtf8();
    return line;
}

// Fields may be split by any blanks or tabs, but the rest must match toLine's output exactly: any
// other spacing or order makes the line foreign.
std::optional<TaskEntry> TaskEntry::fromLine(QByteArrayView line)
{
    if (!line.contains(QByteArrayView(kMarker)))
        return std::nullopt;
    TaskEntry entry;
    // The five time fields, separated by blanks or tabs as cron allows.
    QByteArrayList fields;
    qsizetype at = 0;
    while (fields.size() < 5) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        const qsizetype begin = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t')
            ++at;
        // Fewer than five fields, such as a short line that merely holds the marker, is no task.
        if (begin == at)
            return std::nullopt;
        fields << line.sliced(begin, at - begin).toByteArray();
    }
    // A comment, a special schedule such as @reboot, or a variable assignment is no task line even
    // when it holds the marker.
    if (fields.front().startsWith('#') || fields.front().startsWith('@') || fields.front().contains('='))
        return std::nullopt;
    // Stored with one blank between fields, so time() can compare them with what setTime writes.
    entry.fields = fields.join(' ');
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
        ++at;

    Reader reader(line.sliced(at));
    if (reader.take(kToday)) {
        std::optional<QDate> date;
        if (!reader.take("-ge ") || !(date = reader.date()) || !reader.take(" ] && "))
            return std::nullopt;
        entry.from = *date;
    }
    // The end test may stand without the start test, but never before it.
    if (reader.take(kToday)) {
        std::optional<QDate> date;
        if (!reader.take("-le ") || !(date = reader.date()) || !reader.take(" ] && "))
            return std::nullopt;
        entry.until = *date;
    }
    // Assignments repeat until a word is not an identifier followed by "=". The position is then
    // reset because identifier may have consumed a word. In "timeout 72h" it reads "timeout" and
    // finds no "="; the reset lets the timeout check below see the whole word.
    for (;;) {
        const qsizetype mark = reader.position();
        const std::optional<QByteArray> variable = reader.identifier();
        if (!variable || !reader.take("=")) {
            reader.setPosition(mark);
            break;
        }
        const std::optional<QString> value = reader.quoted();
        // Each value must be followed by exactly one blank, as toLine writes it.
        if (!value || !reader.take(" "))
            return std::nullopt;
        entry.environment.append({ QString::fromLatin1(*variable), *value });
    }
    if (reader.take("timeout ")) {
        const std::optional<QByteArray> hours = reader.digits();
        if (!hours || !reader.take("h "))
            return std::nullopt;
        entry.hoursLimit = hours->toInt();
    }
    std::optional<QString> program, logFile, listFile;
    if (!(program = reader.quoted()) || !reader.take(" --headless --log=") || !(logFile = reader.quoted())
        || !reader.take(" -i:@") || !(listFile = reader.quoted()) || !reader.take(kMarker))
        return std::nullopt;
    entry.program = *program;
    entry.logFile = *logFile;
    entry.listFile = *listFile;
    // The name is everything after the marker, blanks included.
    entry.name = QString::fromUtf8(reader.rest());
    if (entry.name.isEmpty())
        return std::nullopt;
    return entry;
}

// it's becomes 'it'\''s'. The first quote closes the word, an escaped quote follows, and a new
// quoted word starts.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'\'', QLatin1String("'\\''"));
    return u'\'' + quoted + u'\'';
}

} // namespace vexora::schedule
