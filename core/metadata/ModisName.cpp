/*
 * Splits a file name at its dots and reads product, date, tile, collection and layer from the
 * pieces in that order. Product and date must be there, or nothing is filled in. Tile and
 * collection are optional, and each takes up a piece only when its form fits.
 */
#include "metadata/ModisName.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

namespace pardovex {

namespace {

bool Digits(std::string_view text, std::size_t count)
{
    return text.size() == count &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// "A2024032" as "2024-02-01"; empty for a day the year does not have.
std::string DateOfDay(std::string_view text)
{
    if (text.size() != 8 || text[0] != 'A' || !Digits(text.substr(1), 7))
        return {};
    // The digit check above means that stoi cannot throw here.
    const int year = std::stoi(std::string(text.substr(1, 4)));
    int day = std::stoi(std::string(text.substr(5, 3)));
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int lengths[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (day < 1 || day > (leap ? 366 : 365))
        return {};
    int month = 0;
    // Day 32 exceeds January's 31 and becomes day 1 of month index 1, printed as 02. The check on
    // the year's length keeps the index below 12.
    while (day > lengths[month])
        day -= lengths[month++];
    char date[40];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month + 1, day);
    return date;
}

bool IsTile(std::string_view text)
{
    return text.size() == 6 && text[0] == 'h' && Digits(text.substr(1, 2), 2) && text[3] == 'v' &&
           Digits(text.substr(4, 2), 2);
}

} // namespace

ModisName ParseModisName(std::string_view fileName)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        std::size_t dot = fileName.find('.', start);
        parts.push_back(fileName.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    ModisName name;
    // Three pieces are the least, so that parts[2] exists for the tile test.
    if (parts.size() < 3 || parts[0].size() < 3 || DateOfDay(parts[1]).empty())
        return name;
    name.product = parts[0];
    name.date = DateOfDay(parts[1]);
    std::size_t next = 2;
    if (IsTile(parts[next]))
        name.tile = parts[next++];
    // After a tile, next may already be past the last piece.
    if (next < parts.size() && Digits(parts[next], 3))
        name.collection = parts[next++];
    // What follows, but the production time and the extension, is the layer's name.
    std::string layer;
    // The last piece is left out as the extension:
    // "MOD13Q1.A2024032.h18v04.061.2024050123456.250m_NDVI.tif" gives the layer "250m NDVI".
    for (std::size_t i = next; i + 1 < parts.size(); ++i) {
        if (Digits(parts[i], 13))
            continue;
        if (!layer.empty())
            layer += '.';
        layer += parts[i];
    }
    std::replace(layer.begin(), layer.end(), '_', ' ');
    name.layer = layer;
    return name;
}

} // namespace pardovex
