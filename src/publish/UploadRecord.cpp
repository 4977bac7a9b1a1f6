/*
 * sent reads the copy loaded at construction; remember updates that copy and queues the entry in
 * m_unsaved, and save writes the queue into a fresh load of the file.
 */
#include "publish/UploadRecord.h"

namespace vexora::publish {

namespace {

constexpr qint64 kSaveEveryMs = 2000;

} // namespace

UploadRecord::UploadRecord(QString path)
    : m_path(std::move(path))
    , m_known(IniFile::load(m_path))
{
    m_sinceSave.start();
}

UploadRecord::~UploadRecord()
{
    if (!m_unsaved.empty())
        save(nullptr);
}

QByteArray UploadRecord::targetKey(const UploadSettings &settings)
{
    static constexpr const char *kSchemes[] = { "ftp", "ftps", "sftp" };
    QByteArray folder = settings.serverFolder.trimmed();
    while (folder.endsWith('/'))
        folder.chop(1);
    return QByteArray(kSchemes[int(settings.protocol)]) + "://" + settings.user + '@'
        + settings.host.trimmed() + ':' + QByteArray::number(settings.port) + '/' + folder;
}

std::optional<UploadRecord::Form> UploadRecord::sent(const QByteArray &target, const QString &name) const
{
    // "size md5", or the size alone for a file sent without its MD5 taken.
    const QByteArray value = m_known.readString(target, name.toUtf8());
    const qsizetype blank = value.indexOf(' ');
    bool ok = false;
    // A value "1234 ab12" gives size 1234 and MD5 "ab12"; "1234" gives an empty MD5; an empty or
    // non-numeric value gives no form.
    const qint64 size = value.left(blank < 0 ? value.size() : blank).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Form { size, blank < 0 ? QByteArray() : value.mid(blank + 1) };
}

bool UploadRecord::remember(const QByteArray &target, const QString &name, const Form &form, QString *error)
{
    const QByteArray value = form.md5.isEmpty() ? QByteArray::number(form.size)
                                                : QByteArray::number(form.size) + ' ' + form.md5;
    m_known.writeString(target, name.toUtf8(), value);
    m_unsaved[{ target, name.toUtf8() }] = value;
    // Writes only once 2000 ms have passed since the last save; before that the entry waits and
    // true is returned.
    return m_sinceSave.elapsed() < kSaveEveryMs || save(error);
}

bool UploadRecord::save(QString *error)
{
    // Restarted even with nothing to write, so the next remember waits the full interval.
    m_sinceSave.restart();
    if (m_unsaved.empty())
        return true;
    IniFile ini = IniFile::load(m_path);
    for (const auto &[where, value] : m_unsaved)
        ini.writeString(where.first, where.second, value);
    m_unsaved.clear();
    return ini.save(error);
}

} // namespace vexora::publish
