/*
 * Turns a parameter's register words into text, and typed text back into words, according to the
 * kind of its table row. The constructor builds the value with the row's register count and a
 * default for its kind. GetText, FormatNumber and GetStableText read that value. SetText
 * dispatches to the readers and validators and throws CPrivateException, with a message key and
 * the parameter's name, for text it refuses. The definition row is held by pointer for the
 * parameter's whole life, while minimum, maximum, decimals and unit are copied at construction;
 * decimal numeric entry goes through ReadNumber, then CheckRange, then the words.
 */
#include "model/CParInterface.h"

#include "foundation/CPrivateException.h"
#include "foundation/CResourceDatabase.h"
#include "model/ParTextReader.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Every default text is plain ASCII.
constexpr char kDefaultTag[] = "test-tag";
constexpr char kDefaultSsid[] = "test-ssid";
// Thirteen characters, one of the two text lengths the WEP check accepts.
constexpr char kDefaultKey[] = "1111111111111";

// Longest value text of the text kinds, in characters.
constexpr qsizetype kLongestText = 1024;

// Largest magnitude a typed decimal number is limited to before it is scaled (FLT_MAX).
constexpr double kLargestTypedNumber = 3.4028234663852886e38;

// Added to a typed decimal number before it is truncated to register units, so that a value
// such as 0.29 (0.28999... in binary) still gives 29 with two decimals.
constexpr double kTypedNumberBias = 0.00001;

// How far a typed number, in register units, may lie from a whole number and still count as
// one: binary rounding of a decimal text such as 0.29 leaves far less, a further typed digit
// far more.
constexpr double kFractionTolerance = 1e-9;

QByteArray AsciiBytes(const char* text)
{
    return QByteArray(text);
}

QString FromUtf16(const char16_t* text)
{
    // A null pointer gives an empty QString, so rows without a list or a name can be passed
    // through unchecked.
    return text ? QString::fromUtf16(text) : QString();
}

// Truncation toward zero into the signed 32-bit range; values beyond it take the nearest bound
// (a conversion outside the range would be undefined), which the range check then refuses.
std::int32_t TruncateToInt32(double value)
{
    // Example: 3e9 gives 2147483647 and -3e9 gives -2147483648, while -2147483648.5 still
    // truncates to -2147483648 in the plain cast.
    if (value >= 2147483648.0)
        return std::numeric_limits<std::int32_t>::max();
    if (value <= -2147483649.0)
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

QString Hex(std::uint32_t value, int width)
{
    // Upper-case hexadecimal, zero-padded to `width` digits. A width of 0 adds no padding, so 0x1A
    // gives 1A.
    return QStringLiteral("%1").arg(value, width, 16, QLatin1Char('0')).toUpper();
}

} // namespace

CParInterface::CParInterface(const char16_t* section, const ParDefinition& definition)
    : m_definition(&definition),
      m_section(section),
      m_minimum(definition.minimum),
      m_maximum(definition.maximum),
      m_decimals(definition.decimals),
      m_unit(definition.unit)
{
    // Only the low 16 bits of the row's address are kept; the word count comes from
    // ParRegisterCount.
    const auto address = static_cast<std::uint16_t>(definition.address & 0xFFFF);
    const auto count = static_cast<std::uint16_t>(ParRegisterCount(definition));
    // The row's default is split into 16-bit halves, which the kinds below place in different
    // orders.
    const auto bits = static_cast<std::uint32_t>(definition.defaultValue);
    const auto low = static_cast<std::uint16_t>(bits & 0xFFFF);
    const auto high = static_cast<std::uint16_t>(bits >> 16);

    switch (definition.kind) {
    case PK_CAPTION:
        break;
    case PK_TEXT:
        m_value = CParValue(address, count, false);
        m_value.SetString(0, AsciiBytes(kDefaultTag));
        break;
    case PK_NETNAME:
        m_value = CParValue(address, count, true);
        m_value.SetString(0, QByteArray());
        break;
    case PK_IPADDR: {
        // The high half comes first, so a default of 0xC0A80001 gives the words 0xC0A8 and 0x0001,
        // which GetText shows as 192.168.0.1.
        const std::array<std::uint16_t, 2> words = {high, low};
        m_value = CParValue(address, count, words, false);
        break;
    }
    case PK_UINT16:
    case PK_INT16:
    case PK_HEX16:
    case PK_LIST16:
        m_value = CParValue(address, low);
        break;
    case PK_UINT32HEX:
    case PK_UINT32:
    case PK_LIST32: {
        // The low word comes first, the order Value32 reads back.
        const std::array<std::uint16_t, 2> words = {low, high};
        m_value = CParValue(address, count, words, false);
        break;
    }
    case PK_SSID:
        m_value = CParValue(address, count, false);
        m_value.SetString(0, AsciiBytes(kDefaultSsid));
        break;
    case PK_WEPKEY:
    case PK_WPAKEY:
        m_value = CParValue(address, count, false);
        m_value.SetString(0, AsciiBytes(kDefaultKey));
        break;
    default: // keys, channel sets, MAC addresses and versions start as zero words
        m_value = CParValue(address, count, false);
        break;
    }
}

CParInterface::~CParInterface() = default;

std::int32_t CParInterface::Scale() const
{
    std::int32_t scale = 1;
    // Decimals are clamped to 0..9, so the scale (at most 1000000000) fits a signed 32-bit value;
    // two decimals give 100.
    for (std::int32_t i = 0; i < std::clamp(m_decimals, 0, 9); ++i)
        scale *= 10;
    return scale;
}

QString CParInterface::FormatFixedPoint(double registerValue) const
{
    // The tenth of the last place keeps a register value such as 600 from showing as 59.9
    // through binary rounding; the format then rounds to the decimals.
    const double scale = Scale();
    // Example: register 29 with two decimals gives 0.29 + 0.001 = 0.291, shown as 0.29.
    return QString::number(registerValue / scale + 0.1 / scale, 'f', std::clamp(m_decimals, 0, 9));
}

std::uint32_t CParInterface::Value32() const
{
    const auto words = m_value.GetWords();
    const std::uint32_t low = words.size() > 0 ? words[0] : 0;
    const std::uint32_t high = words.size() > 1 ? words[1] : 0;
    // Word 0 is the low half and a missing word counts as 0, so a one-word value gives just its
    // own word.
    return (high << 16) | low;
}

QString CParInterface::GetName() const
{
    return CResourceDatabase::Instance().GetParameterText(FromUtf16(m_section),
                                                          FromUtf16(m_definition->name));
}

QString CParInterface::GetText() const
{
    const auto words = m_value.GetWords();
    // A missing word reads as 0, so a value shorter than its kind expects still formats.
    const auto word = [&words](std::size_t i) -> std::uint16_t {
        return i < words.size() ? words[i] : std::uint16_t{0};
    };

    switch (m_definition->kind) {
    case PK_CAPTION:
        return {};
    case PK_TEXT:
    case PK_NETNAME:
    case PK_SSID:
    case PK_WEPKEY:
    case PK_WPAKEY:
        return QString::fromUtf8(m_value.GetString(0)).left(kLongestText);
    case PK_IPADDR:
        // Each word carries two octets, high byte first: the words 0xC0A8 and 0x0001 give
        // 192.168.0.1.
        return QStringLiteral("%1.%2.%3.%4")
            .arg(word(0) >> 8).arg(word(0) & 0xFF).arg(word(1) >> 8).arg(word(1) & 0xFF);
    case PK_UINT16:
        // With decimals the register is read as a fixed-point number, so 1234 with two decimals
        // shows as 12.34.
        return m_decimals == 0 ? QString::number(word(0)) : FormatFixedPoint(word(0));
    case PK_INT16: {
        // The word is reinterpreted as signed, so 0xFFFF shows as -1.
        const auto value = static_cast<std::int16_t>(word(0));
        return m_decimals == 0 ? QString::number(value) : FormatFixedPoint(value);
    }
    case PK_UINT32HEX:
    case PK_UINT32:
        return FormatNumber(Value32());
    case PK_HEX16:
        return Hex(word(0), 4);
    case PK_LIST16:
    case PK_LIST32:
        return GetListText(*GetListNumber());
    case PK_ENCKEY: {
        QString text;
        // Four upper-case digits per word with no separators: the words 0x0001 and 0xABCD give
        // 0001ABCD.
        for (const std::uint16_t w : words)
            text += Hex(w, 4);
        return text;
    }
    case PK_CHANNEL28:
    case PK_CHANNEL43: {
        QStringList channels;
        for (const std::uint16_t w : words) {
            // Zero words are left out, so the words 1, 0, 6 give "1, 6".
            if (w != 0)
                channels << QString::number(w);
        }
        return channels.join(QStringLiteral(", "));
    }
    case PK_MAC48:
    case PK_MAC64: {
        QStringList bytes;
        for (const std::uint16_t w : words)
            bytes << Hex(w >> 8, 2) << Hex(w & 0xFF, 2);
        return bytes.join(QLatin1Char(':'));
    }
    case PK_VERSION:
        return QStringLiteral("%1.%2.%3").arg(word(0)).arg(word(1)).arg(word(2));
    case PK_VERSIONHEX:
        // Hexadecimal without padding, so the words 1, 2 and 10 give 1.2.a.
        return QStringLiteral("%1.%2.%3").arg(word(0), 0, 16).arg(word(1), 0, 16).arg(word(2), 0, 16);
    }
    return {};
}

QString CParInterface::GetStableText() const
{
    const std::optional<std::int32_t> number = GetListNumber();
    if (!number)
        return GetText();
    const QString text = GetEnglishListText(*number);
    // List values use the English item text, so the result is the same in every display language.
    // A number without an item text shows as its decimal value.
    return text.isEmpty() ? QString::number(*number) : text;
}

QString CParInterface::GetTextWithUnit() const
{
    QString text = GetText();
    // The whole 32-bit value is appended in hexadecimal without padding, so 255 adds " (0xFF)".
    if (m_definition->kind == PK_UINT32HEX)
        text += QStringLiteral(" (0x%1)").arg(Hex(Value32(), 0));
    const QString unit = GetUnitText(m_unit);
    if (!unit.isEmpty())
        text += QStringLiteral(" (%1)").arg(unit);
    return text;
}

QString CParInterface::GetUnitText(std::int32_t unit)
{
    const char* key = UnitMessageKey(unit);
    if (!key)
        return {};
    return CResourceDatabase::Instance().GetMessageText(QString::fromLatin1(key));
}

QString CParInterface::GetListText(std::int32_t value) const
{
    if (!m_definition->list)
        return {};
    return CResourceDatabase::Instance().GetListItemText(FromUtf16(m_section),
                                                         FromUtf16(m_definition->list), value);
}

QString CParInterface::GetEnglishListText(std::int32_t value) const
{
    if (!m_definition->list)
        return {};
    return CResourceDatabase::English().GetListItemText(FromUtf16(m_section), FromUtf16(m_definition->list), value);
}

std::optional<std::int32_t> CParInterface::GetListNumber() const
{
    switch (m_definition->kind) {
    case PK_LIST16:
        // One word, zero-extended; a value with no words counts as item 0.
        return m_value.GetCount() >= 1 ? m_value.GetWords()[0] : 0;
    case PK_LIST32:
        // The 32-bit pattern is taken as signed, so values from 0x80000000 up come out negative.
        return static_cast<std::int32_t>(Value32());
    default:
        return std::nullopt;
    }
}

std::int32_t CParInterface::GetListValue(std::int32_t position) const
{
    // For a non-list kind the position is itself the value; a list kind without a list name gives
    // -1.
    if (m_definition->kind != PK_LIST16 && m_definition->kind != PK_LIST32)
        return position;
    if (!m_definition->list)
        return -1;
    return CResourceDatabase::Instance().GetListItemValue(FromUtf16(m_section),
                                                          FromUtf16(m_definition->list), position);
}

QString CParInterface::FormatNumber(std::int64_t number) const
{
    switch (m_definition->kind) {
    case PK_UINT16:
        return m_decimals == 0 ? QString::number(number)
                               : FormatFixedPoint(static_cast<double>(number));
    case PK_INT16: {
        const auto value = static_cast<std::int16_t>(number);
        // Takes the low 16 bits as signed, so 65535 formats as -1.
        return m_decimals == 0 ? QString::number(value) : FormatFixedPoint(value);
    }
    case PK_UINT32HEX:
    case PK_UINT32: {
        // Written with the decimals that typing applies, so that what is typed shows again.
        const auto value = static_cast<std::uint32_t>(number);
        return m_decimals == 0 ? QString::number(value) : FormatFixedPoint(value);
    }
    case PK_HEX16:
        return Hex(static_cast<std::uint32_t>(number), 4);
    case PK_LIST16:
    case PK_LIST32:
        return GetListText(static_cast<std::int32_t>(number));
    default:
        return {};
    }
}

void CParInterface::SetValue(std::int32_t value)
{
    auto words = m_value.GetWords();
    const auto bits = static_cast<std::uint32_t>(value);
    // Only the one- and two-word numeric and list kinds take a number. Every other kind ignores
    // it, as does a value with fewer words than its kind needs.
    switch (m_definition->kind) {
    case PK_UINT16:
    case PK_INT16:
    case PK_HEX16:
    case PK_LIST16:
        if (words.size() >= 1)
            words[0] = static_cast<std::uint16_t>(bits & 0xFFFF);
        break;
    case PK_LIST32:
        if (words.size() >= 2) {
            words[0] = static_cast<std::uint16_t>(bits & 0xFFFF);
            words[1] = static_cast<std::uint16_t>(bits >> 16);
        }
        break;
    default:
        break;
    }
}

void CParInterface::AssignValue(const CParValue& value)
{
    m_value = value;
}

void CParInterface::CheckRange(std::int64_t number) const
{
    // The bounds are the copied minimum and maximum, formatted through FormatNumber so the message
    // shows them with the parameter's decimals or list texts.
    if (number < m_minimum || number > m_maximum)
        throw CPrivateException("rangeerr", GetName(), FormatNumber(m_minimum), FormatNumber(m_maximum));
}

std::int64_t CParInterface::ReadNumber(const QString& text) const
{
    // Whole-number entries and decimal entries report under different message keys.
    const char* key = m_decimals == 0 ? "inpierr" : "inperr";
    const ParKind kind = m_definition->kind;

    if (m_decimals == 0) {
        if (kind == PK_UINT16 || kind == PK_INT16) {
            // Read as an unsigned 32-bit number; a minus sign gives the two's complement, so
            // "-1" is -1 once taken as signed.
            const auto value = ParTextReader::ReadUnsigned32(text, 10);
            if (!value)
                throw CPrivateException(key, GetName());
            // Example: "-1" reads as 0xFFFFFFFF and comes back as -1, while "70000" stays 70000
            // and is left to the range check.
            return static_cast<std::int32_t>(*value);
        }
        // The 32-bit kinds read the full signed 64-bit range, so an out-of-range entry reaches
        // CheckRange intact.
        const auto value = ParTextReader::ReadSigned64(text);
        if (!value)
            throw CPrivateException(key, GetName());
        return *value;
    }

    const auto typed = ParTextReader::ReadFloating(text);
    if (!typed)
        throw CPrivateException(key, GetName());
    const double limited = std::clamp(*typed, -kLargestTypedNumber, kLargestTypedNumber);
    // A digit beyond the stored decimals would be cut off without a word: 12.55 would become
    // 12.5, and nobody typed that.
    const double scaled = limited * Scale();
    // Example: "12.55" with one decimal scales to 125.5, half a unit off a whole number, and is
    // refused. "0.29" with two decimals scales to 28.999999999999996, which is within the
    // tolerance.
    if (std::abs(scaled - std::nearbyint(scaled)) > kFractionTolerance * std::max(1.0, std::abs(scaled)))
        throw CPrivateException("decimalserr", GetName(), m_decimals);
    // The bias moves away from zero so truncation does not lose a unit: 0.29 + 0.00001 = 0.29001,
    // times 100 is 29.001, truncated to 29.
    const double biased = limited >= 0 ? limited + kTypedNumberBias : limited - kTypedNumberBias;
    return TruncateToInt32(biased * Scale());
}

void CParInterface::SetText(const QString& text)
{
    auto words = m_value.GetWords();
    // Indexes past the value's words are ignored, and only the low 16 bits of what setWord is
    // given are kept.
    const auto setWord = [&words](std::size_t i, std::uint64_t value) {
        if (i < words.size())
            words[i] = static_cast<std::uint16_t>(value & 0xFFFF);
    };

    switch (m_definition->kind) {
    case PK_TEXT:
        SetTextOfText(text);
        break;
    case PK_NETNAME:
        SetTextOfNetworkName(text);
        break;
    case PK_IPADDR: {
        const auto address = ParTextReader::ReadIpv4Address(text);
        if (!address)
            throw CPrivateException("iperr", GetName());
        // Word 0 is given the address shifted right by 16 and word 1 the whole address, which
        // setWord cuts to its low 16 bits. This is the same order the constructor and GetText use.
        setWord(0, *address >> 16);
        setWord(1, *address);
        break;
    }
    case PK_UINT16:
    case PK_INT16: {
        const std::int64_t number = ReadNumber(text);
        CheckRange(number);
        // A negative number keeps its two's-complement low half, so -1 gives 0xFFFF.
        setWord(0, static_cast<std::uint64_t>(number));
        break;
    }
    case PK_UINT32HEX:
    case PK_UINT32: {
        const std::int64_t number = ReadNumber(text);
        CheckRange(number);
        setWord(0, static_cast<std::uint64_t>(number));
        // The low half goes to word 0 and the high half to word 1.
        setWord(1, static_cast<std::uint64_t>(number) >> 16);
        break;
    }
    case PK_HEX16: {
        // Read in base 16 and refused under its own key; "FFFF" is 65535 before the range check.
        const auto number = ParTextReader::ReadUnsigned32(text, 16);
        if (!number)
            throw CPrivateException("inpherr", GetName());
        CheckRange(*number);
        setWord(0, *number);
        break;
    }
    case PK_SSID:
    case PK_WEPKEY:
    case PK_WPAKEY:
    case PK_ENCKEY:
        SetTextOfKey(text);
        break;
    default: // lists, channel sets and read-only kinds are not typed
        break;
    }
}

void CParInterface::SetTextOfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The limit counts UTF-8 bytes, not characters: with a maximum of 4, "ab" fits, but two
    // three-byte characters (6 bytes) do not.
    if (utf8.size() > m_definition->maximum)
        throw CPrivateException("toolongerr", GetName(), m_definition->maximum);
    m_value.SetString(0, utf8);
}

void CParInterface::SetTextOfNetworkName(const QString& text)
{
    // The character set is checked before the length, so a text that fails both reports the set
    // error.
    if (!ParTextReader::IsInCharacterSet(text, ParTextReader::kNetworkNameCharacters))
        throw CPrivateException("nwknameerr", GetName(), m_definition->maximum);
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() > m_definition->maximum)
        throw CPrivateException("toolongerr", GetName(), m_definition->maximum);
    m_value.SetString(0, utf8);
}

void CParInterface::SetTextOfKey(const QString& text)
{
    using ParTextReader::IsInCharacterSet;
    using ParTextReader::IsVisibleAscii;
    using ParTextReader::kHexDigits;
    const qsizetype length = text.size();

    switch (m_definition->kind) {
    case PK_SSID:
        // Must be non-empty, visible ASCII only, and no more bytes than the row's maximum.
        if (text.isEmpty() || !IsVisibleAscii(text) || text.toUtf8().size() > m_definition->maximum)
            throw CPrivateException("ssiderr", GetName());
        m_value.SetString(0, text.toUtf8());
        break;
    case PK_WEPKEY: {
        // WEP accepts 5 or 13 visible ASCII characters, or 10 or 26 hexadecimal digits.
        const bool characters = (length == 5 || length == 13) && IsVisibleAscii(text);
        const bool digits = (length == 10 || length == 26) && IsInCharacterSet(text, kHexDigits);
        if (!characters && !digits)
            throw CPrivateException("weperr", GetName());
        m_value.SetString(0, text.toLatin1());
        break;
    }
    case PK_WPAKEY: {
        // WPA accepts exactly 64 hexadecimal digits, or 8 to 63 visible ASCII characters. A
        // 64-character text that is not all hexadecimal is refused.
        const bool valid = length == 64 ? IsInCharacterSet(text, kHexDigits)
                                        : length >= 8 && length <= 63 && IsVisibleAscii(text);
        if (!valid)
            throw CPrivateException("wpaerr", GetName());
        m_value.SetString(0, text.toLatin1());
        break;
    }
    case PK_ENCKEY: {
        // One to 32 hexadecimal digits are accepted; an empty text passes the set check and fails
        // on its length.
        if (!IsInCharacterSet(text, kHexDigits) || length < 1 || length > 32)
            throw CPrivateException("enckeyerr", GetName());
        // The text is upper-cased and zero-padded on the left to 32 digits, so "abc" becomes 29
        // zeros followed by ABC and its last group is 0ABC.
        const QString digits = text.toUpper().rightJustified(32, QLatin1Char('0'));
        auto words = m_value.GetWords();
        // Word k is read from digits 4k to 4k+3, and at most eight words take digits.
        for (std::size_t k = 0; k < words.size() && k < 8; ++k)
            words[k] = static_cast<std::uint16_t>(
                QStringView(digits).mid(static_cast<qsizetype>(4 * k), 4).toUInt(nullptr, 16));
        break;
    }
    default:
        break;
    }
}
