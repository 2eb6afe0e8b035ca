/*
 * Flattens a granule's description onto the reader's pipe and rebuilds it at the other end. Each
 * write function has a read function that takes the same members in the same order, with no tags
 * between them, so the two must change together. Values travel as their raw bytes, strings and
 * lists after a 32-bit count. A granule hands each grid to the grid functions, and a grid each
 * field to the field functions. A false from a step leaves the stream partway through a record, so
 * nothing after it can be made sense of.
 */
#include "ReaderPipeFormat.h"

namespace {

// Far more than any granule holds: more is a helper gone wrong.
constexpr std::uint32_t kMostItems = 1 << 16;

// Sends a flag, then the value only when there is one; an empty optional is the flag alone.
template <typename T> bool WriteOptional(ReaderPipe& pipe, const std::optional<T>& value)
{
    bool present = value.has_value();
    return pipe.WriteValue(present) && (!present || pipe.WriteValue(*value));
}

template <typename T> bool ReadOptional(ReaderProcess& helper, std::optional<T>& value)
{
    bool present = false;
    if (!helper.ReadValue(present))
        return false;
    // Cleared once the flag has arrived, so an absent value also wipes what the caller's optional
    // held before.
    value.reset();
    if (!present)
        return true;
    // Read into a local first: a pipe that ends partway through the value leaves the optional
    // empty, not half filled.
    T read{};
    if (!helper.ReadValue(read))
        return false;
    value = read;
    return true;
}

bool WriteIgnored(ReaderPipe& pipe, const std::vector<IgnoredAttribute>& ignored)
{
    bool ok = pipe.WriteValue(static_cast<std::uint32_t>(ignored.size()));
    // After a failed write ok stays false and the rest of the loop sends nothing.
    for (const IgnoredAttribute& attribute : ignored)
        ok = ok && pipe.WriteString(attribute.name) && pipe.WriteValue(attribute.fault);
    return ok;
}

bool ReadIgnored(ReaderProcess& helper, std::vector<IgnoredAttribute>& ignored)
{
    std::uint32_t count = 0;
    // Checked before the resize, so a garbled count cannot ask for billions of elements: 65536
    // passes, 65537 is refused.
    if (!helper.ReadValue(count) || count > kMostItems)
        return false;
    ignored.resize(count);
    // The fault arrives as raw bytes and may hold any number. NotText is taken as the greatest
    // one, so a fault added after it must move this bound.
    for (IgnoredAttribute& attribute : ignored)
        if (!helper.ReadString(attribute.name) || !helper.ReadValue(attribute.fault) ||
            attribute.fault > AttributeFault::NotText)
            return false;
    return true;
}

} // namespace

bool WriteField(ReaderPipe& pipe, const EosField& field)
{
    // The && chain runs from left to right, so the order written here is the order of the bytes,
    // and the first failure stops the rest.
    return pipe.WriteString(field.name) && pipe.WriteValue(field.numberType) && pipe.WriteValue(field.rank) &&
           pipe.WriteValue(field.width) && pipe.WriteValue(field.height) && WriteOptional(pipe, field.fillValue) &&
           WriteOptional(pipe, field.validRange) && pipe.WriteString(field.longName) && pipe.WriteString(field.units) &&
           WriteIgnored(pipe, field.ignoredAttributes) && pipe.WriteValue(field.convertible);
}

bool ReadField(ReaderProcess& helper, EosField& field)
{
    return helper.ReadString(field.name) && helper.ReadValue(field.numberType) && helper.ReadValue(field.rank) &&
           helper.ReadValue(field.width) && helper.ReadValue(field.height) && ReadOptional(helper, field.fillValue) &&
           ReadOptional(helper, field.validRange) && helper.ReadString(field.longName) &&
           helper.ReadString(field.units) && ReadIgnored(helper, field.ignoredAttributes) &&
           helper.ReadValue(field.convertible);
}

bool WriteGrid(ReaderPipe& pipe, const EosGrid& grid)
{
    // The number of fields closes the grid's own members, so that ReadGrid can size its list
    // before the first field arrives.
    bool ok = pipe.WriteString(grid.name) && pipe.WriteValue(grid.width) && pipe.WriteValue(grid.height) &&
              pipe.WriteValue(grid.upperLeft) && pipe.WriteValue(grid.lowerRight) && pipe.WriteValue(grid.projection) &&
              pipe.WriteValue(grid.zone) && pipe.WriteValue(grid.sphere) &&
              pipe.WriteValue(grid.projectionParameters) && pipe.WriteValue(grid.origin) &&
              pipe.WriteValue(grid.pixelRegistration) &&
              pipe.WriteValue(static_cast<std::uint32_t>(grid.fields.size()));
    for (const EosField& field : grid.fields)
        ok = ok && WriteField(pipe, field);
    return ok;
}

bool ReadGrid(ReaderProcess& helper, EosGrid& grid)
{
    std::uint32_t fields = 0;
    // The count is compared only after every read has succeeded, the count's own being the last.
    if (!(helper.ReadString(grid.name) && helper.ReadValue(grid.width) && helper.ReadValue(grid.height) &&
          helper.ReadValue(grid.upperLeft) && helper.ReadValue(grid.lowerRight) && helper.ReadValue(grid.projection) &&
          helper.ReadValue(grid.zone) && helper.ReadValue(grid.sphere) && helper.ReadValue(grid.projectionParameters) &&
          helper.ReadValue(grid.origin) && helper.ReadValue(grid.pixelRegistration) && helper.ReadValue(fields)) ||
        fields > kMostItems)
        return false;
    // A failure further on leaves the list at its full length with the later fields as
    // constructed, so the grid is of use only when this returns true.
    grid.fields.resize(fields);
    for (EosField& field : grid.fields)
        if (!ReadField(helper, field))
            return false;
    return true;
}

// Member by member: the record's padding would send bytes never written.
bool WriteGeoreferencing(ReaderPipe& pipe, const GridGeoreferencing& georeferencing)
{
    const GridGeoreferencing& g = georeferencing;
    return pipe.WriteValue(g.geographic) && pipe.WriteValue(g.tiepoint) && pipe.WriteValue(g.pixelScale) &&
           pipe.WriteValue(g.radius) && pipe.WriteValue(g.centralMeridian) && pipe.WriteValue(g.falseEasting) &&
           pipe.WriteValue(g.falseNorthing) && pipe.WriteValue(g.ellipsoid);
}

bool ReadGeoreferencing(ReaderProcess& helper, GridGeoreferencing& georeferencing)
{
    GridGeoreferencing& g = georeferencing;
    return helper.ReadValue(g.geographic) && helper.ReadValue(g.tiepoint) && helper.ReadValue(g.pixelScale) &&
           helper.ReadValue(g.radius) && helper.ReadValue(g.centralMeridian) && helper.ReadValue(g.falseEasting) &&
           helper.ReadValue(g.falseNorthing) && helper.ReadValue(g.ellipsoid);
}

// The status goes first and the count follows whatever the status is: a granule that could not be
// listed is still a whole record, with 0 grids.
bool WriteGranule(ReaderPipe& pipe, GranuleStatus status, const EosGranule& granule)
{
    bool ok = pipe.WriteValue(status) && pipe.WriteValue(static_cast<std::uint32_t>(granule.grids.size()));
    for (const EosGrid& grid : granule.grids)
        ok = ok && WriteGrid(pipe, grid);
    return ok;
}

bool ReadGranule(ReaderProcess& helper, GranuleStatus& status, EosGranule& granule)
{
    std::uint32_t grids = 0;
    if (!helper.ReadValue(status) || !helper.ReadValue(grids) || grids > kMostItems)
        return false;
    granule.grids.resize(grids);
    for (EosGrid& grid : granule.grids)
        if (!ReadGrid(helper, grid))
            return false;
    return true;
}
