// Which field of a granule a selector names, and the selector the listing hands out for each
// field. "GRID:FIELD" names that grid's field, before any other reading, at whichever colon
// a grid's name ends; "FIELD" names the field of that name where one grid alone has it;
// "\"GRID\":FIELD" names the grid's field whatever colons the names hold, since no name in
// the structure metadata holds a quote; "" names the first convertible field.
#pragma once

#include "EosGranule.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct FieldChoice {
    enum class Kind { Found, NotFound, Ambiguous } kind = Kind::NotFound;
    std::size_t grid = 0, field = 0; // indices into the granule's grids and the grid's fields
};

class FieldSelectors {
public:
    // Indexes the grids' names and fields' names; the grids must outlive this.
    explicit FieldSelectors(const std::vector<EosGrid>& grids);

    FieldChoice Find(const std::string& selector) const;

    // The plainest selector that Find takes back to exactly this field.
    std::string SelectorOf(std::size_t grid, std::size_t field) const;

private:
    const std::vector<EosGrid>& m_grids;
    std::unordered_map<std::string, std::size_t> m_gridByName;
    std::vector<std::unordered_map<std::string, std::size_t>> m_fieldByName; // per grid
    std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> m_gridsWithField;
};
