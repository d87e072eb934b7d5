#pragma once
// The program's only door to XML: one document, read with XPath and built by appending
// elements. Every failure is thrown as a CPrivateException.
//
// A selection that finds nothing is an error; callers decide what it means. A failed create or
// load leaves the previous document in place. Reading (GetNodeText) is safe from several
// threads, also while another thread replaces the document with a create or a load.

#include <QString>

#include <pugixml.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>

class CXmlReaderWriter {
public:
    CXmlReaderWriter();
    virtual ~CXmlReaderWriter();
    CXmlReaderWriter(const CXmlReaderWriter&) = delete;
    CXmlReaderWriter& operator=(const CXmlReaderWriter&) = delete;

    // A new document with the utf-8 declaration and one empty root element.
    void CreateDocument(const QString& rootName);
    // Throws the parse report "line: %d\nsrc text: %s\nreason: %s" when the file cannot be read
    // or parsed, or holds more than `largestFile` bytes (then before parsing anything).
    void LoadDocument(const QString& path, std::uint64_t largestFile = kAnySize);

    static constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max() - 1;
    // Written next to the target and renamed over it once it is safely on disk, so the old
    // file survives any failure.
    void SaveDocument(const QString& path) const;

    // Text of the first node matching `expression`, evaluated with the root as context.
    QString GetNodeText(const QString& expression) const;

    // Calls visit(attributeValue, element) for every child element `name` of the root that
    // carries `attribute`, in document order: one walk over the document where a query per
    // element would walk it once per element. ElementText gives what GetNodeText would.
    void ForEachRootChild(const char* name, const char* attribute,
                          const std::function<void(std::string_view attributeValue, pugi::xml_node element)>& visit) const;
    static QString ElementText(pugi::xml_node element);
    // The element's text without a copy when it is one text node, as a written file has it;
    // nothing otherwise (ElementText then).
    static std::optional<std::string_view> PlainText(pugi::xml_node element);

    // The text of the root's first child element `name`, as GetNodeText("/<rootName>/<name>")
    // gives it, without compiling a query: a root of another name finds nothing.
    QString GetRootChildText(const char* rootName, const char* name) const;

    pugi::xml_node AppendElement(const QString& parentExpression, const QString& name);
    void AppendTextElement(const QString& parentExpression, const QString& name, const QString& text);
    void AppendAttributedElement(const QString& parentExpression, const QString& name,
                                 const QString& text, const QString& attributeName,
                                 const QString& attributeValue);

private:
    struct Document;
    std::shared_ptr<const Document> Snapshot() const;
    pugi::xml_node SelectNode(const Document& document, const QString& expression) const;

    mutable std::mutex m_swap; // guards the pointer only, never a whole query
    std::shared_ptr<Document> m_document;
};
