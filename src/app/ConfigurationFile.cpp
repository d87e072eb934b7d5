#include "app/ConfigurationFile.h"

#include "foundation/CPrivateException.h"
#include "foundation/CXmlReaderWriter.h"
#include "model/CDevInterface.h"
#include "model/CDevType.h"
#include "model/ParTextReader.h"

#include <QFileInfo>
#include <QStringView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

namespace {

constexpr QStringView kRoot = u"root";
constexpr const char* kRootName = "root";
constexpr QStringView kRootPath = u"/root";
constexpr QStringView kApplication = u"KORVA";
constexpr QStringView kFileType = u"configuration";
// Written by this program; every version from 1.0 is read. Version 1.0 files lack the firmware
// key, which was 1.0 for every device of that time.
constexpr QStringView kVersionWritten = u"1.5";
constexpr std::array<QStringView, 6> kVersionsRead = {u"1.0", u"1.1", u"1.2", u"1.3", u"1.4", u"1.5"};
constexpr QStringView kVersionWithoutFirmware = u"1.0";
constexpr std::uint32_t kFirmwareOfVersion1_0 = 0x10000;
// A configuration file holds a few hundred register words, a few kilobytes. Anything far
// larger is no configuration file, and parsing it would hold the window for minutes and take
// gigabytes, so it is refused before it is read.
constexpr int kLargestFileMegabytes = 16;
constexpr std::uint64_t kLargestFile = std::uint64_t{kLargestFileMegabytes} * 1024 * 1024;

bool IsReadableVersion(const QString& version)
{
    return std::find(kVersionsRead.begin(), kVersionsRead.end(), version) != kVersionsRead.end();
}

// Loads the file and returns its version text. A file that cannot be parsed, or lacks or
// misstates any identity element, is no configuration file.
QString LoadAndIdentify(CXmlReaderWriter& xml, const QString& path)
{
    const QFileInfo file(path);
    if (file.isFile() && static_cast<std::uint64_t>(file.size()) > kLargestFile)
        throw CPrivateException("bigfileerr", kLargestFileMegabytes);
    try {
        // The limit again for a stream that has no size to ask for in advance.
        xml.LoadDocument(path, kLargestFile);
        if (xml.GetRootChildText(kRootName, "application") != kApplication
            || xml.GetRootChildText(kRootName, "filetype") != kFileType)
            throw CPrivateException("illfileerr");
        return xml.GetRootChildText(kRootName, "version");
    } catch (const CException&) {
        throw CPrivateException("illfileerr");
    }
}

// The address an attribute value names when it is written as GetAddress() would be: decimal
// digits without sign or leading zero. Any other spelling names no register, as the exact
// text comparison of an element query would have it. -1 for those.
int CanonicalAddress(std::string_view text, int largest)
{
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0'))
        return -1;
    std::int64_t value = 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9')
            return -1;
        value = value * 10 + (digit - '0');
    }
    return value <= largest ? static_cast<int>(value) : -1;
}

// The register words of the file by address, for the addresses from `first` to `last`; of
// several elements for the same register the first counts.
class WordElements {
public:
    WordElements(const CXmlReaderWriter& xml, int first, int last)
        : m_first(first), m_elements(static_cast<std::size_t>(last - first + 1))
    {
        xml.ForEachRootChild("parameter", "adrs", [&](std::string_view value, pugi::xml_node element) {
            const int address = CanonicalAddress(value, last);
            if (address < m_first)
                return;
            pugi::xml_node& slot = m_elements[static_cast<std::size_t>(address - m_first)];
            if (!slot)
                slot = element;
        });
    }

    std::uint16_t Word(int address) const
    {
        const pugi::xml_node element = m_elements[static_cast<std::size_t>(address - m_first)];
        if (!element)
            throw CPrivateException("desfileerr");
        return static_cast<std::uint16_t>(ReadNumber(element) & 0xFFFF);
    }

private:
    // A short ASCII text is widened on the stack: a QString per word would cost more than
    // reading the number.
    static std::int32_t ReadNumber(pugi::xml_node element)
    {
        constexpr std::size_t kShort = 32;
        const auto plain = CXmlReaderWriter::PlainText(element);
        if (plain && plain->size() <= kShort
            && std::all_of(plain->begin(), plain->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            std::array<char16_t, kShort> wide{};
            std::copy(plain->begin(), plain->end(), wide.begin());
            return ParTextReader::ReadSaturatedInt32(QStringView(wide.data(), static_cast<qsizetype>(plain->size())));
        }
        return ParTextReader::ReadSaturatedInt32(CXmlReaderWriter::ElementText(element));
    }

    int m_first;
    std::vector<pugi::xml_node> m_elements;
};

} // namespace

void SaveConfigurationFile(const CDevInterface& device, const QString& path)
{
    CXmlReaderWriter xml;
    const QString root = kRootPath.toString();
    xml.CreateDocument(kRoot.toString());
    xml.AppendTextElement(root, QStringLiteral("application"), kApplication.toString());
    xml.AppendTextElement(root, QStringLiteral("filetype"), kFileType.toString());
    xml.AppendTextElement(root, QStringLiteral("version"), kVersionWritten.toString());
    xml.AppendTextElement(root, QStringLiteral("device"), QString::number(device.GetModelCode()));
    // Written as a signed 32-bit number; reading converts it back to the same key.
    xml.AppendTextElement(root, QStringLiteral("devver"),
                          QString::number(static_cast<std::int32_t>(device.GetFirmware())));

    for (int index = 0; index < device.GetCount(); ++index) {
        const CParValue& value = device.GetAt(index).GetValue();
        const auto words = value.GetWords();
        for (std::size_t position = 0; position < words.size(); ++position) {
            xml.AppendAttributedElement(root, QStringLiteral("parameter"),
                                        QString::number(words[position]), QStringLiteral("adrs"),
                                        QString::number(value.GetAddress() + static_cast<int>(position)));
        }
    }
    xml.SaveDocument(path);
}

std::unique_ptr<CDevInterface> LoadConfigurationFile(const QString& path)
{
    CXmlReaderWriter xml;
    const QString version = LoadAndIdentify(xml, path);
    if (!IsReadableVersion(version))
        throw CPrivateException("verfileerr");

    // A missing device or firmware element is reported as the XML access error itself.
    const auto modelCode = static_cast<std::uint16_t>(
        ParTextReader::ReadSaturatedInt32(xml.GetRootChildText(kRootName, "device")) & 0xFFFF);
    const std::uint32_t firmware = version == kVersionWithoutFirmware
        ? kFirmwareOfVersion1_0
        : static_cast<std::uint32_t>(
              ParTextReader::ReadSaturatedInt32(xml.GetRootChildText(kRootName, "devver")));

    std::unique_ptr<CDevInterface> device = CDevType::CreateFor(modelCode, firmware, ModelUse::Configuration);
    if (!device)
        throw CPrivateException("desfileerr");

    // Every register of the model must be in the file; elements for other registers are
    // ignored, and of several for the same register the first counts.
    int first = std::numeric_limits<int>::max();
    int last = -1;
    for (int index = 0; index < device->GetCount(); ++index) {
        const CParValue& value = device->GetAt(index).GetValue();
        if (value.GetCount() == 0)
            continue;
        first = std::min(first, static_cast<int>(value.GetAddress()));
        last = std::max(last, value.GetAddress() + value.GetCount() - 1);
    }
    if (last < 0)
        return device;
    const WordElements elements(xml, first, last);
    for (int index = 0; index < device->GetCount(); ++index) {
        CParValue& value = device->GetAt(index).GetValue();
        auto words = value.GetWords();
        for (std::size_t position = 0; position < words.size(); ++position)
            words[position] = elements.Word(value.GetAddress() + static_cast<int>(position));
    }
    return device;
}
