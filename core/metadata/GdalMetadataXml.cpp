/*
 * Writes items as the XML text of GDAL's metadata tag and reads them back by searching the text,
 * without a general XML parser. The writer escapes names, roles and values; the reader cuts the
 * pieces out first and unescapes them afterwards, so that an escaped quote or bracket cannot end a
 * piece early.
 */
#include "metadata/GdalMetadataXml.h"

#include <cstdlib>

namespace pardovex {

namespace {

// Goes through the input once, so the ampersands it adds are not escaped again: "a<b&c" becomes
// "a&lt;b&amp;c".
std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string Unescaped(std::string_view text)
{
    static const std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    // The scan moves past each entity it replaces, so "&amp;lt;" becomes "&lt;" and not "<". An
    // entity not in the list is copied as it stands.
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [entity, c] : kEntities) {
            if (text.substr(i, entity.size()) == entity) {
                out += c;
                i += entity.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The value of attribute name="..." within an element's opening text.
std::string Attribute(std::string_view element, std::string_view name)
{
    // The leading blank keeps "name" from matching the end of a longer attribute such as
    // "filename".
    std::string key = " ";
    key.append(name).append("=\"");
    std::size_t start = element.find(key);
    if (start == std::string_view::npos)
        return {};
    start += key.size();
    std::size_t end = element.find('"', start);
    // A missing, unclosed or empty attribute gives the same empty string.
    return end == std::string_view::npos ? std::string() : Unescaped(element.substr(start, end - start));
}

} // namespace

std::string GdalMetadataText(const std::vector<GdalItem>& items)
{
    std::string text = "<GDALMetadata>\n";
    for (const GdalItem& item : items) {
        text.append("  <Item name=\"").append(Escaped(item.name)).append("\"");
        if (item.sample >= 0)
            text.append(" sample=\"").append(std::to_string(item.sample)).append("\"");
        if (!item.role.empty())
            text.append(" role=\"").append(Escaped(item.role)).append("\"");
        text.append(">").append(Escaped(item.value)).append("</Item>\n");
    }
    return text + "</GDALMetadata>\n";
}

std::vector<GdalItem> ParseGdalMetadata(std::string_view text)
{
    std::vector<GdalItem> items;
    for (std::size_t at = text.find("<Item "); at != std::string_view::npos; at = text.find("<Item ", at)) {
        // The first bracket ends the opening tag, as the writer escapes those within attributes.
        const std::size_t close = text.find('>', at);
        if (close == std::string_view::npos)
            break;
        // Text cut short ends the loop here, and the items found so far are kept.
        const std::size_t end = text.find("</Item>", close);
        if (end == std::string_view::npos)
            break;
        const std::string_view element = text.substr(at, close - at);
        GdalItem item;
        item.name = Attribute(element, "name");
        item.role = Attribute(element, "role");
        const std::string sample = Attribute(element, "sample");
        item.sample = sample.empty() ? -1 : std::atoi(sample.c_str());
        // In <Item name="A">5</Item> close is 14 and end is 16, so one character is taken.
        item.value = Unescaped(text.substr(close + 1, end - close - 1));
        if (!item.name.empty())
            items.push_back(std::move(item));
        at = end;
    }
    return items;
}

} // namespace pardovex
