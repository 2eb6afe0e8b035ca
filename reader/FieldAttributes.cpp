#include "FieldAttributes.h"
#include "HdfEos.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

// The largest value of any number type, in this program's memory.
constexpr std::size_t kLargestValueBytes = sizeof(double);

// A value of the field's own type, as the scientific-data interface hands attributes over.
std::optional<double> TypedValue(std::int32_t numberType, const unsigned char* bytes)
{
    auto as = [bytes](auto value) {
        std::memcpy(&value, bytes, sizeof value);
        return static_cast<double>(value);
    };
    switch (numberType & ~DFNT_LITEND) {
    case DFNT_INT8:
    case DFNT_CHAR8:
        return as(std::int8_t{});
    case DFNT_UINT8:
    case DFNT_UCHAR8:
        return as(std::uint8_t{});
    case DFNT_INT16:
        return as(std::int16_t{});
    case DFNT_UINT16:
        return as(std::uint16_t{});
    case DFNT_INT32:
        return as(std::int32_t{});
    case DFNT_UINT32:
        return as(std::uint32_t{});
    case DFNT_FLOAT32:
        return as(float{});
    case DFNT_FLOAT64:
        return as(double{});
    }
    return std::nullopt;
}

struct Values {
    bool present = false;
    std::vector<double> values;
};

// The attribute called name, when it holds count values of the data set's type, all finite;
// otherwise what was wrong with it is added to field. Nothing is read of one of another type
// or count.
Values ReadValues(std::int32_t dataSet, std::int32_t numberType, const char* name, std::int32_t count, EosField& field)
{
    Values result;
    std::int32_t index = SDfindattr(dataSet, name);
    if (index == FAIL)
        return result;
    result.present = true;
    char foundName[H4_MAX_NC_NAME + 1] = {};
    std::int32_t type = 0, foundCount = 0;
    auto ignore = [&](AttributeFault fault) {
        field.ignoredAttributes.push_back({name, fault});
        result.values.clear();
        return result;
    };
    if (SDattrinfo(dataSet, index, foundName, &type, &foundCount) == FAIL || type != numberType)
        return ignore(AttributeFault::OtherType);
    if (foundCount != count)
        return ignore(AttributeFault::OtherCount);
    const std::size_t size = static_cast<std::size_t>(DFKNTsize(type | DFNT_NATIVE));
    if (size == 0 || size > kLargestValueBytes)
        return ignore(AttributeFault::OtherType);
    // Room for the largest type whatever the library counts a value as.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(count) * kLargestValueBytes);
    if (SDreadattr(dataSet, index, bytes.data()) == FAIL)
        return ignore(AttributeFault::OtherCount);
    for (std::int32_t i = 0; i < count; ++i) {
        std::optional<double> value = TypedValue(type, bytes.data() + static_cast<std::size_t>(i) * size);
        if (!value)
            return ignore(AttributeFault::OtherType);
        if (!std::isfinite(*value))
            return ignore(AttributeFault::NotFinite);
        result.values.push_back(*value);
    }
    return result;
}

// A text attribute: characters of one byte, as many as the file states up to a limit, with
// the terminating zeros some writers count left out.
std::string ReadText(std::int32_t dataSet, const char* name, EosField& field)
{
    std::int32_t index = SDfindattr(dataSet, name);
    if (index == FAIL)
        return {};
    char foundName[H4_MAX_NC_NAME + 1] = {};
    std::int32_t type = 0, count = 0;
    auto ignore = [&](AttributeFault fault) {
        field.ignoredAttributes.push_back({name, fault});
        return std::string();
    };
    if (SDattrinfo(dataSet, index, foundName, &type, &count) == FAIL ||
        ((type & ~DFNT_LITEND) != DFNT_CHAR8 && (type & ~DFNT_LITEND) != DFNT_UCHAR8))
        return ignore(AttributeFault::NotText);
    if (count < 0 || count > kLongestAttributeText)
        return ignore(AttributeFault::OtherCount);
    std::string text(static_cast<std::size_t>(count) + 1, '\0');
    if (count > 0 && SDreadattr(dataSet, index, text.data()) == FAIL)
        return ignore(AttributeFault::OtherCount);
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

void ReadTypedAttributes(std::int32_t dataSet, std::int32_t numberType, EosField& field)
{
    field.longName = ReadText(dataSet, "long_name", field);
    field.units = ReadText(dataSet, "units", field);
    Values fill = ReadValues(dataSet, numberType, "_FillValue", 1, field);
    if (!fill.values.empty())
        field.fillValue = fill.values[0];
    Values range = ReadValues(dataSet, numberType, "valid_range", 2, field);
    if (!range.values.empty()) {
        field.validRange = std::make_pair(range.values[0], range.values[1]);
        return;
    }
    // Writers that follow the netCDF conventions may state the range as two attributes.
    if (range.present || SDfindattr(dataSet, "valid_min") == FAIL || SDfindattr(dataSet, "valid_max") == FAIL)
        return;
    Values low = ReadValues(dataSet, numberType, "valid_min", 1, field);
    Values high = ReadValues(dataSet, numberType, "valid_max", 1, field);
    if (!low.values.empty() && !high.values.empty())
        field.validRange = std::make_pair(low.values[0], high.values[0]);
}
