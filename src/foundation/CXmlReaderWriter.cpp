/*
 * Keeps one pugixml document behind a shared pointer that is replaced as a whole under a mutex.
 * CreateDocument and LoadDocument build the new document completely before swapping it in. Every
 * reader first takes a Snapshot, so a replacement that happens at the same time cannot free the
 * tree it is using. Queries run as XPath from the root element. Failures become CPrivateException
 * carrying an XmlResult text, or for loading a report of line, source text and reason.
 */
#include "foundation/CXmlReaderWriter.h"

#include "foundation/CFileDescriptor.h"
#include "foundation/CFileWriter.h"
#include "foundation/CMessageFormatter.h"
#include "foundation/CPrivateException.h"

#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

struct CXmlReaderWriter::Document {
    pugi::xml_document dom;
    pugi::xml_node root;
};

namespace {

std::string Utf8(const QString& text)
{
    return text.toStdString();
}

[[noreturn]] void ThrowXml(CMessageFormatter::XmlResult code)
{
    throw CPrivateException(CMessageFormatter(code));
}

// The XPath string value of a node: an attribute's value, or the text of all descendants.
QString StringValue(const pugi::xpath_node& found)
{
    // Compiled once on first use; function-local static initialisation makes this safe across
    // threads.
    static const pugi::xpath_query stringValue("string(.)");
    return QString::fromUtf8(stringValue.evaluate_string(found).c_str());
}

QString ParseReport(std::size_t line, const QString& source, const QString& reason)
{
    return QStringLiteral("line: %1\nsrc text: %2\nreason: %3").arg(line).arg(source, reason);
}

// The serialised document, as the bytes that go into the file.
class ByteCollector final : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override
    {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }

    std::vector<std::uint8_t> bytes;
};

} // namespace

CXmlReaderWriter::CXmlReaderWriter() = default;
CXmlReaderWriter::~CXmlReaderWriter() = default;

void CXmlReaderWriter::CreateDocument(const QString& rootName)
{
    // Built completely before the lock is taken, so readers see either the old document or the new
    // one.
    auto document = std::make_shared<Document>();
    pugi::xml_node declaration = document->dom.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "utf-8";
    document->root = document->dom.append_child(Utf8(rootName).c_str());
    if (!document->root)
        ThrowXml(CMessageFormatter::XmlResult::WriteFailed);
    std::lock_guard lock(m_swap);
    m_document = std::move(document);
}

void CXmlReaderWriter::LoadDocument(const QString& path, std::uint64_t largestFile)
{
    const CFileDescriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        const int error = errno;
        throw CPrivateException(ParseReport(0, QString(), CMessageFormatter(error).GetText()));
    }
    // Read in slices, so that a stream without end (a device, a pipe) stops at the limit. A
    // plain file is read in one slice of its size (and one read more that finds its end).
    std::string bytes;
    std::size_t slice = 64 * 1024;
    struct stat status {};
    // (Some regular files, those of /proc, report no size: they are read in slices too.)
    if (::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        slice = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(status.st_size), largestFile) + 1);
    while (bytes.size() <= largestFile) {
        const std::size_t before = bytes.size();
        // The total never exceeds largestFile + 1, one byte past the limit, which is enough to
        // tell an oversized input from one that fits exactly.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(slice, largestFile + 1 - before));
        bytes.resize(before + want);
        const ssize_t got = ::read(file.Get(), bytes.data() + before, want);
        // An interrupted read is retried; any other error ends the loop with the bytes read so
        // far.
        if (got < 0 && errno == EINTR) {
            bytes.resize(before);
            continue;
        }
        bytes.resize(before + static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        if (got <= 0)
            break;
    }
    // Having read largestFile + 1 bytes means the input is larger than allowed, which is reported
    // as EFBIG.
    if (bytes.size() > largestFile)
        throw CPrivateException(ParseReport(0, QString(), CMessageFormatter(EFBIG).GetText()));

    auto document = std::make_shared<Document>();
    const pugi::xml_parse_result result = document->dom.load_buffer(
        bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_auto);
    if (!result) {
        const auto offset = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::ptrdiff_t>(result.offset, 0)), bytes.size());
        const std::size_t line = 1 + static_cast<std::size_t>(std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        const std::size_t lineStart = bytes.rfind('\n', offset == 0 ? 0 : offset - 1);
        const std::size_t begin = (lineStart == std::string::npos || offset == 0) ? 0 : lineStart + 1;
        std::size_t end = bytes.find('\n', begin);
        if (end == std::string::npos)
            end = bytes.size();
        QString source = QString::fromUtf8(bytes.data() + begin, static_cast<qsizetype>(end - begin));
        if (source.endsWith(u'\r'))
            source.chop(1);
        throw CPrivateException(ParseReport(line, source, QString::fromUtf8(result.description())));
    }
    // A file that holds only a declaration or comments parses, but it has no element to query.
    document->root = document->dom.document_element();
    if (!document->root)
        throw CPrivateException(ParseReport(1, QString(), QStringLiteral("The document has no root element.")));
    std::lock_guard lock(m_swap);
    m_document = std::move(document);
}

void CXmlReaderWriter::SaveDocument(const QString& path) const
{
    const auto document = Snapshot();
    ByteCollector collected;
    // Writes raw output without indentation; format_no_declaration keeps pugixml from adding a
    // declaration of its own.
    document->dom.save(collected, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    CFileWriter(path).Write(collected.bytes);
}

std::shared_ptr<const CXmlReaderWriter::Document> CXmlReaderWriter::Snapshot() const
{
    std::lock_guard lock(m_swap);
    // Before any CreateDocument or LoadDocument there is no document to read.
    if (!m_document)
        ThrowXml(CMessageFormatter::XmlResult::NoDocument);
    return m_document;
}

pugi::xml_node CXmlReaderWriter::SelectNode(const Document& document, const QString& expression) const
{
    try {
        const pugi::xpath_node found = document.root.select_node(Utf8(expression).c_str());
        if (!found)
            ThrowXml(CMessageFormatter::XmlResult::NoMatch);
        if (!found.node())
            ThrowXml(CMessageFormatter::XmlResult::NoMatch); // an attribute cannot take children
        return found.node();
    } catch (const pugi::xpath_exception&) {
        ThrowXml(CMessageFormatter::XmlResult::InvalidExpression);
    }
}

// Unlike SelectNode, this accepts an attribute match and returns its value as text.
QString CXmlReaderWriter::GetNodeText(const QString& expression) const
{
    const auto document = Snapshot();
    try {
        const pugi::xpath_node found = document->root.select_node(Utf8(expression).c_str());
        if (!found)
            ThrowXml(CMessageFormatter::XmlResult::NoMatch);
        return StringValue(found);
    } catch (const pugi::xpath_exception&) {
        ThrowXml(CMessageFormatter::XmlResult::InvalidExpression);
    }
}

void CXmlReaderWriter::ForEachRootChild(
    const char* name, const char* attribute,
    const std::function<void(std::string_view attributeValue, pugi::xml_node element)>& visit) const
{
    const auto document = Snapshot();
    // Only children named `name` that carry the attribute are visited. The views passed to visit
    // point into the tree and stay valid while the snapshot is held, which is for the whole call.
    for (const pugi::xml_node element : document->root.children(name)) {
        if (const pugi::xml_attribute found = element.attribute(attribute))
            visit(found.value(), element);
    }
}

std::optional<std::string_view> CXmlReaderWriter::PlainText(pugi::xml_node element)
{
    // An element with no children yields an empty view, and one with exactly one text or CDATA
    // child yields that child's value. Anything else, such as nested elements or several nodes,
    // yields no value.
    const pugi::xml_node only = element.first_child();
    if (!only)
        return std::string_view();
    if (!only.next_sibling() && (only.type() == pugi::node_pcdata || only.type() == pugi::node_cdata))
        return std::string_view(only.value());
    return std::nullopt;
}

QString CXmlReaderWriter::ElementText(pugi::xml_node element)
{
    // The usual element holds one text node: its value is the string value, without the
    // XPath machinery.
    if (const auto plain = PlainText(element))
        return QString::fromUtf8(plain->data(), static_cast<qsizetype>(plain->size()));
    return StringValue(pugi::xpath_node(element));
}

QString CXmlReaderWriter::GetRootChildText(const char* rootName, const char* name) const
{
    const auto document = Snapshot();
    // The lookup runs only when the root element is named rootName. Otherwise, or when there is no
    // child called `name`, it fails with NoMatch.
    const pugi::xml_node found = std::strcmp(document->root.name(), rootName) == 0 ? document->root.child(name) : pugi::xml_node();
    if (!found)
        ThrowXml(CMessageFormatter::XmlResult::NoMatch);
    return ElementText(found);
}

pugi::xml_node CXmlReaderWriter::AppendElement(const QString& parentExpression, const QString& name)
{
    auto document = std::const_pointer_cast<Document>(Snapshot());
    pugi::xml_node parent = SelectNode(*document, parentExpression);
    pugi::xml_node element = parent.append_child(Utf8(name).c_str());
    if (!element)
        ThrowXml(CMessageFormatter::XmlResult::WriteFailed);
    return element;
}

void CXmlReaderWriter::AppendTextElement(const QString& parentExpression, const QString& name,
                                         const QString& text)
{
    pugi::xml_node element = AppendElement(parentExpression, name);
    // text().set writes into the element's text child, creating that child when it is missing.
    element.text().set(Utf8(text).c_str());
}

void CXmlReaderWriter::AppendAttributedElement(const QString& parentExpression, const QString& name,
                                               const QString& text, const QString& attributeName,
                                               const QString& attributeValue)
{
    pugi::xml_node element = AppendElement(parentExpression, name);
    element.text().set(Utf8(text).c_str());
    element.append_attribute(Utf8(attributeName).c_str()) = Utf8(attributeValue).c_str();
}
