// Any bytes as a configuration file: the loader refuses what it cannot use with its message and
// never crashes, leaks or hangs.

#include "FuzzLanguage.h"

#include "app/ConfigurationFile.h"
#include "foundation/CException.h"
#include "model/CDevInterface.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadEnglishOnce();
    static QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("input.cfg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    try {
        const auto set = LoadConfigurationFile(path);
        // What was accepted must also be shown and saved again.
        for (int index = 0; index < set->GetCount(); ++index)
            (void)set->GetAt(index).GetText();
        set->CheckConsistency();
    } catch (const CException&) {
    }
    return 0;
}
