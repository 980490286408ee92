// The settings reader: any bytes parse; what it makes of them writes out and reads back the same.
#include "platform/core/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const platform::IniFile ini = platform::IniFile::fromBytes(bytes);
    const platform::IniFile again = platform::IniFile::fromBytes(ini.toBytes());
    if (again.sectionNames() != ini.sectionNames())
        std::abort();
    for (const QString& section : ini.sectionNames())
        for (const QString& key : ini.keyNames(section))
            if (again.readString(section, key) != ini.readString(section, key))
                std::abort();
    return 0;
}
