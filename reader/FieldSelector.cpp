/*
 * Indexes the grids' and fields' names once, then resolves a selector by looking it up there; only
 * the empty selector walks the grids themselves. The forms are tried in a fixed order: empty,
 * quoted grid, split at a colon, plain field name. The way back, from a field to its selector,
 * tries candidates on the same lookup, so the two directions agree.
 */
#include "FieldSelector.h"

FieldSelectors::FieldSelectors(const std::vector<EosGrid>& grids) : m_grids(grids), m_fieldByName(grids.size())
{
    // The library reaches the first grid of a name, and a grid's first field of a name.
    for (std::size_t g = 0; g < grids.size(); ++g) {
        // A grid repeating an earlier name is skipped with all its fields: its map in
        // m_fieldByName stays empty, and its fields do not make a plain name ambiguous.
        if (!m_gridByName.emplace(grids[g].name, g).second)
            continue;
        for (std::size_t f = 0; f < grids[g].fields.size(); ++f)
            if (m_fieldByName[g].emplace(grids[g].fields[f].name, f).second)
                m_gridsWithField[grids[g].fields[f].name].emplace_back(g, f);
    }
}

FieldChoice FieldSelectors::Find(const std::string& selector) const
{
    FieldChoice choice;
    auto inGrid = [&](std::string_view gridName, std::string_view fieldName) -> bool {
        auto grid = m_gridByName.find(std::string(gridName));
        if (grid == m_gridByName.end())
            return false;
        auto field = m_fieldByName[grid->second].find(std::string(fieldName));
        if (field == m_fieldByName[grid->second].end())
            return false;
        if (choice.kind == FieldChoice::Kind::Found)
            choice.kind = FieldChoice::Kind::Ambiguous;
        else
            choice = {FieldChoice::Kind::Found, grid->second, field->second};
        return true;
    };
    if (selector.empty()) {
        for (std::size_t g = 0; g < m_grids.size(); ++g)
            for (std::size_t f = 0; f < m_grids[g].fields.size(); ++f)
                if (m_grids[g].fields[f].convertible)
                    return {FieldChoice::Kind::Found, g, f};
        return choice;
    }
    const std::string_view text = selector;
    if (text.front() == '"') {
        // Starts at 1 to pass the opening quote: in "A:B":C the closing pair is at 4, giving grid
        // A:B and field C. Without that pair the result is NotFound; no other reading is tried.
        const std::size_t end = text.find("\":", 1);
        if (end != std::string_view::npos)
            inGrid(text.substr(1, end - 1), text.substr(end + 2));
        return choice;
    }
    // A:B:C is tried as grid A with field B:C, then as grid A:B with field C.
    for (std::size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':', colon + 1))
        inGrid(text.substr(0, colon), text.substr(colon + 1));
    if (choice.kind != FieldChoice::Kind::NotFound)
        return choice;
    auto named = m_gridsWithField.find(selector);
    if (named == m_gridsWithField.end())
        return choice;
    // Never empty, as an entry is made only by adding a pair to it; each grid adds a field name
    // once, so more than one pair means several grids.
    const auto& [grid, field] = named->second.front();
    return {named->second.size() > 1 ? FieldChoice::Kind::Ambiguous : FieldChoice::Kind::Found, grid, field};
}

std::string FieldSelectors::SelectorOf(std::size_t grid, std::size_t field) const
{
    const std::string& gridName = m_grids[grid].name;
    const std::string& fieldName = m_grids[grid].fields[field].name;
    // Plainest first. A field hidden behind an earlier namesake matches none of the three, since
    // Find comes back with the other's indices.
    for (std::string selector : {fieldName, gridName + ":" + fieldName, "\"" + gridName + "\":" + fieldName}) {
        FieldChoice choice = Find(selector);
        if (choice.kind == FieldChoice::Kind::Found && choice.grid == grid && choice.field == field)
            return selector;
    }
    return "";
}
