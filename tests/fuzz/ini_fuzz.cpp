// The INI reader on any file, and a written value read back from what it
// writes, whatever surrounded it.

#include "FuzzCheck.h"
#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace vexora;
    fuzz::Input input(data, size);
    // A section and key as the program writes them: plain names.
    static const char *const kSections[] = { "Index", "Files", "String", "Script" };
    static const char *const kKeys[] = { "OneFolderUrl", "SelCodePage", "Output path", "x" };
    const QByteArray section = kSections[input.choose(4)];
    const QByteArray key = kKeys[input.choose(4)];
    // Values are stored on one line; blanks and quotes at their ends are not kept.
    QByteArray value = input.part().replace('\n', ' ').replace('\r', ' ');
    for (QByteArray before; before != value;) {
        before = value;
        value = value.trimmed();
        while (value.startsWith('"') || value.endsWith('"'))
            value = value.startsWith('"') ? value.mid(1) : value.chopped(1);
    }
    const QByteArray file = input.rest();

    IniFile ini = IniFile::fromBytes(file);
    for (const QByteArray &name : ini.keys(section))
        ini.readString(section, name);
    ini.readInt(section, key, 7);
    ini.writeString(section, key, value);
    FUZZ_CHECK(ini.readString(section, key) == value);
    const IniFile again = IniFile::fromBytes(ini.toBytes());
    FUZZ_CHECK(again.readString(section, key) == value);
    parseProfileInt(file, 3);
    return 0;
}
