// Build tool: makes the empty index database that every new project starts
// from, out of the schema file.
//
//   vexora_maketemplate <schema.sql> <IndexData.db>

#include "store/IndexDatabase.h"

#include <QFile>
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <schema> <database>\n", argv[0]);
        return 2;
    }
    QFile schema(QString::fromLocal8Bit(argv[1]));
    if (!schema.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    QString error;
    if (!vexora::CreateTemplateDatabase(QString::fromLocal8Bit(argv[2]), schema.readAll(), &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], qPrintable(error));
        return 1;
    }
    return 0;
}
