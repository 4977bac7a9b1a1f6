// Runs a fuzz target over its kept corpus: every file of the folders and every
// file named on the command line, in name order. A folder named "regressions"
// gives only its sub-folder named after the program (the inputs that once found
// a fault in this target). The test suite runs this; a
// failed check aborts with the name of the input in the last line printed.

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList files;
    const QString self = QFileInfo(app.applicationFilePath()).fileName();
    for (QString argument : app.arguments().mid(1)) {
        if (QFileInfo(argument).fileName() == u"regressions") {
            argument = QDir(argument).filePath(self);
            if (!QFileInfo(argument).isDir())
                continue;
        }
        if (!QFileInfo(argument).isDir()) {
            files << argument;
            continue;
        }
        QDirIterator it(argument, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    if (files.isEmpty()) {
        std::fprintf(stderr, "no inputs\n");
        return 1;
    }
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const QByteArray bytes = file.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(path));
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
    std::printf("%lld inputs replayed\n", static_cast<long long>(files.size()));
    return 0;
}
