// Any bytes as a language file: loading it and looking texts up never crash, leak or hang; a
// file that cannot be loaded is refused with its message.

#include "foundation/CException.h"
#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("Input.lng"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    CResourceDatabase& database = CResourceDatabase::Instance();
    try {
        database.LoadLanguageFile(path);
    } catch (const CException&) {
        return 0;
    }
    // Texts as the program uses them: a plain look-up and a message composed with inserts.
    for (const char16_t* key : {u"comerr", u"tb0", u"mbio.message", u"unknowndev"})
        (void)database.GetMessageText(QStringView(key));
    (void)CPrivateException("mbio.message", "ReadHoldingRegister", 9601, 16, "detail").ErrorText();
    (void)CPrivateException("unknowndev", 6003).ErrorText();
    return 0;
}
