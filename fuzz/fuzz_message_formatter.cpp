// Any message template with any inserts: formatting never crashes, reads beyond its inputs or
// runs a format directive.
//
// Input: byte 0 chooses the kinds of up to four inserts (bit set: a number), then the inserts'
// values in 8-byte steps, then the template as UTF-16.

#include "foundation/CMessageArgument.h"
#include "foundation/CMessageFormatter.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t kinds = data[0];
    std::size_t at = 1;
    std::vector<CMessageArgument> args;
    for (int i = 0; i < 4 && at + 8 <= size; ++i, at += 8) {
        std::int64_t number = 0;
        std::memcpy(&number, data + at, sizeof number);
        if (kinds & (1 << i))
            args.emplace_back(number);
        else
            args.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(data + at), 8));
    }
    const auto* text = reinterpret_cast<const char16_t*>(data + at);
    const QString pattern = QString::fromUtf16(text, static_cast<qsizetype>((size - at) / 2));
    (void)CMessageFormatter::FormatInserts(pattern, args);
    return 0;
}
