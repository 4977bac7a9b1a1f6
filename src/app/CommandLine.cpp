/*
 * Turns the program's arguments into a map of named options and handles the value of the
 * unattended-run option. parse marks each argument as either an option or a plain value and feeds
 * it to ParseParam, which keeps a bare option name in m_pending so that the next plain value can
 * become its value. GetOption then looks names up in the map. parseAutoRunList and
 * formatAutoRunOption convert between the option text and a list of projects, and
 * resolveAutoRunValue first swaps an "@/" value for the text of the file it names.
 */
#include "app/CommandLine.h"

#include <QFile>

namespace vexora {

void CCommandLineInfoEx::ParseParam(const QString &param, bool flag)
{
    if (flag) {
        const qsizetype colon = param.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            // Splits at the first colon, so "i:a:b" gives option "i" the value "a:b". insert
            // replaces any earlier value, so a repeated option keeps its last value.
            m_options.insert(param.left(colon), param.mid(colon + 1));
        } else {
            // "TRUE" stands until a following plain value replaces it: "-i list" ends with i set
            // to "list".
            m_options.insert(param, QStringLiteral("TRUE"));
            m_pending = param;
        }
    } else if (!m_pending.isEmpty()) {
        // A plain value arriving with no pending name is dropped; otherwise it becomes that
        // option's value and the pending name is cleared.
        m_options.insert(m_pending, param);
        m_pending.clear();
    }
}

bool CCommandLineInfoEx::GetOption(const QString &name, QString *value) const
{
    const auto it = m_options.constFind(name);
    if (it == m_options.constEnd())
        return false;
    if (value)
        *value = *it;
    return true;
}

CCommandLineInfoEx CCommandLineInfoEx::parse(const QStringList &arguments)
{
    CCommandLineInfoEx info;
    for (const QString &arg : arguments) {
        // Only the one leading character is stripped, and an argument starting with "/" also
        // counts as an option.
        const bool flag = arg.startsWith(QLatin1Char('-')) || arg.startsWith(QLatin1Char('/'));
        info.ParseParam(flag ? arg.mid(1) : arg, flag);
    }
    return info;
}

AutoRunList parseAutoRunList(const QString &value)
{
    AutoRunList list;
    QString rest = value;
    while (!rest.isEmpty()) {
        QString item;
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            item = rest.left(comma);
            rest = rest.mid(comma + 1);
        } else {
            item = rest;
            rest.clear();
        }
        qsizetype from = 0, to = item.size();
        // Any number of double quotes is trimmed from each end of the item.
        while (from < to && item[from] == QLatin1Char('"'))
            ++from;
        while (to > from && item[to - 1] == QLatin1Char('"'))
            --to;
        item = item.mid(from, to - from);

        TASKPROJECTSNODE node;
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        // Items are split at commas first and then at their first colon, so a password may hold
        // colons but a name may not. For example, "site:pw","docs" gives {site, pw} and {docs,
        // empty}.
        if (!item.isEmpty() && colon >= 0) {
            node.name = item.left(colon);
            node.password = item.mid(colon + 1);
        } else {
            node.name = item;
        }
        // An empty item, as between two adjacent commas, still adds a node with an empty name; a
        // trailing comma adds none.
        list.push_back(node);
    }
    return list;
}

QString formatAutoRunOption(const AutoRunList &projects)
{
    QStringList items;
    for (const TASKPROJECTSNODE &p : projects) {
        QString item = QLatin1Char('"') + p.name;
        if (!p.password.isEmpty())
            item += QLatin1Char(':') + p.password;
        items.append(item + QLatin1Char('"'));
    }
    return QStringLiteral("-i:") + items.join(QLatin1Char(','));
}

std::optional<QString> resolveAutoRunValue(const QString &value, QString *error)
{
    // A project name never holds a "/", so "@/" cannot begin a list of names.
    if (!value.startsWith(QLatin1String("@/")))
        return value;
    // mid(1) keeps the slash, so "@/data/list" opens "/data/list".
    const QString path = value.mid(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // An empty file gives an empty value rather than nullopt.
    QString text = QString::fromUtf8(file.readAll()).trimmed();
    if (text.startsWith(QLatin1String("-i:")))
        text.remove(0, 3);
    return text;
}

} // namespace vexora
