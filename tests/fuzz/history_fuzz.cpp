// The two history files in any state: what is read from a damaged file is
// written back and read again unchanged.

#include "FuzzCheck.h"
#include "app/AddressHistory.h"

#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    static QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("history.log"));
    const QString copy = temp.filePath(QStringLiteral("again.log"));
    fuzz::Input input(data, size);
    const bool folder = input.choose(2) == 0;
    {
        QFile file(path);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(input.rest());
    }
    const auto read = folder ? readFolderHistory : readAddressHistory;
    const auto write = folder ? writeFolderHistory : writeAddressHistory;
    const AddressHistory history = read(path);
    QString error;
    FUZZ_CHECK(write(copy, history, &error));
    FUZZ_CHECK(read(copy) == history);
    for (const QByteArray &entry : history.entries) {
        NormalizeWebAddress(entry);
        NormalizeFolderOrAddress(entry);
    }
    return 0;
}
