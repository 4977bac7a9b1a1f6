#include "publish/UploadRecord.h"

#include "platform/IniFile.h"

namespace vexora::publish {

UploadRecord::UploadRecord(QString path)
    : m_path(std::move(path))
{ }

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
    const IniFile ini = IniFile::load(m_path);
    const QByteArray value = ini.readString(target, name.toUtf8());
    const qsizetype blank = value.indexOf(' ');
    if (blank <= 0)
        return std::nullopt;
    bool ok = false;
    const qint64 size = value.left(blank).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return Form { size, value.mid(blank + 1) };
}

bool UploadRecord::remember(const QByteArray &target, const QString &name, const Form &form, QString *error)
{
    IniFile ini = IniFile::load(m_path);
    ini.writeString(target, name.toUtf8(), QByteArray::number(form.size) + ' ' + form.md5);
    return ini.save(error);
}

} // namespace vexora::publish
