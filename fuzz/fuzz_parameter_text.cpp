// Any UTF-16 text typed into any parameter of any model: SetText accepts it or refuses it with
// its message, and what it accepted reads back; nothing crashes, leaks or hangs.
//
// Input: byte 0 chooses the model, bytes 1 and 2 the parameter, the rest is the text.

#include "FuzzLanguage.h"

#include "foundation/CException.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// One model of each parameter table, with the firmware key that selects it.
struct Model {
    std::uint32_t code;
    std::uint32_t firmware;
};
constexpr std::array<Model, 7> kModels{{{6001, 0x10000}, {6002, 0x10000}, {4013, 0x10000}, {4013, 0x10001},
                                        {6014, 0x10000}, {5114, 0x10000}, {6003, 0x10000}}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadEnglishOnce();
    if (size < 3)
        return 0;
    const Model& model = kModels[data[0] % kModels.size()];
    const std::unique_ptr<CDevInterface> set = CDevType::CreateFor(model.code, model.firmware, ModelUse::Configuration);
    if (!set || set->GetCount() == 0)
        return 0;
    const int index = ((data[1] << 8) | data[2]) % set->GetCount();
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(data + 3), static_cast<qsizetype>((size - 3) / 2));
    CParInterface& parameter = set->GetAt(index);
    try {
        parameter.SetText(text);
        (void)parameter.GetText();
        set->OnParameterChanged(index);
        for (int other = 0; other < set->GetCount(); ++other)
            (void)set->GetDisplayText(other, set->GetAt(other).GetText());
    } catch (const CException&) {
    }
    return 0;
}
