#include "MosaicPlan.h"

#include "MosaicGroups.h"
#include "pardovex/FileKey.h"
#include "pardovex/Granule.h"
#include "pardovex/OutputName.h"
#include "pardovex/Utf8Paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>

using pardovex::CompleteOutputPath;
using pardovex::FieldOutputName;
using pardovex::FileKey;
using pardovex::GranuleField;
using pardovex::GranuleGrid;
using pardovex::IsGranule;
using pardovex::KeyOf;
using pardovex::PathFromUtf8;
using pardovex::ReadGranuleContents;
using pardovex::Utf8Path;

namespace {

std::string Shown(const MosaicMember& member)
{
    return member.field.empty() ? member.input : member.input + ":" + member.field;
}

std::unique_ptr<BatchItem> Refused(std::string display, std::string refusal)
{
    auto item = std::make_unique<BatchItem>();
    item->display = std::move(display);
    item->refusal = std::move(refusal);
    return item;
}

// A granule by its first bytes, or by its name where it cannot be read (missing, damaged):
// either way its member belongs with the granules' fields, whose group it ends.
bool GranuleByBytesOrName(const std::filesystem::path& path)
{
    if (IsGranule(path))
        return true;
    std::string extension = Utf8Path(path.extension());
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".hdf";
}

bool SameProductDateCollection(const std::optional<ModisName>& a, const std::optional<ModisName>& b)
{
    return a && b && a->product == b->product && a->date == b->date && a->collection == b->collection;
}

// A GeoTIFF is a member as it stands; a granule is one for each field asked for (--field), or
// for each of its convertible fields, named as that field would be converted by itself.
std::vector<MosaicMember> MembersOf(const BatchOptions& options, std::vector<std::unique_ptr<BatchItem>>& refused)
{
    std::vector<MosaicMember> members;
    std::vector<std::string> unlisted; // granules whose fields cannot be read
    for (const std::string& input : options.inputs) {
        const std::filesystem::path path = PathFromUtf8(input);
        if (!GranuleByBytesOrName(path)) {
            members.push_back({input, "", Utf8Path(path.filename())});
            continue;
        }
        std::vector<std::string> selectors = options.fields;
        if (selectors.empty()) {
            std::vector<GranuleGrid> grids;
            if (!ReadGranuleContents(path, grids)) {
                unlisted.push_back(input);
                continue;
            }
            for (const GranuleGrid& grid : grids)
                for (const GranuleField& field : grid.fields)
                    if (field.convertible)
                        selectors.push_back(field.selector);
            if (selectors.empty())
                refused.push_back(Refused(input, "nenhum campo int16 ou uint16 no granulo"));
        }
        for (const std::string& selector : selectors)
            members.push_back({input, selector, FieldOutputName(path, selector)});
    }
    // A granule that cannot be listed joins the groups of the fields that the granules of its
    // product, date and collection have, so that the job, failing on it, ends each with its
    // message instead of a mosaic that lacks the tile; alone where there are none.
    const std::size_t listed = members.size();
    for (const std::string& input : unlisted) {
        const std::filesystem::path path = PathFromUtf8(input);
        const std::optional<ModisName> name = ReadModisName(Utf8Path(path.filename()));
        std::vector<std::string> selectors;
        for (std::size_t i = 0; i < listed; ++i)
            if (!members[i].field.empty() && SameProductDateCollection(name, ReadModisName(members[i].name)) &&
                std::find(selectors.begin(), selectors.end(), members[i].field) == selectors.end())
                selectors.push_back(members[i].field);
        if (selectors.empty())
            members.push_back({input, "", FieldOutputName(path, "campo")});
        for (const std::string& selector : selectors)
            members.push_back({input, selector, FieldOutputName(path, selector)});
    }
    return members;
}

// The one mosaic of every input, into the output given.
MosaicGroup Everything(const BatchOptions& options)
{
    MosaicGroup all;
    all.output = options.output;
    for (const std::string& input : options.inputs)
        all.members.push_back(
            {input, GranuleByBytesOrName(PathFromUtf8(input)) && !options.fields.empty() ? options.fields.front() : "",
             ""});
    return all;
}

// Why the output given cannot take the mosaic of all inputs; empty when it can. A tile's name
// there is the last input of a command that forgot its output (a glob of tiles, say), which
// would be written over.
std::string NoOutputForAll(const std::string& given, const std::string& completed)
{
    std::error_code error;
    if (std::filesystem::is_directory(PathFromUtf8(given), error))
        return "é uma pasta, e um mosaico vai para um arquivo (para um mosaico por grupo de entradas, use -o PASTA)";
    const std::filesystem::path output = PathFromUtf8(completed);
    const std::optional<ModisName> name = ReadModisName(Utf8Path(output.filename()));
    if (name && std::filesystem::exists(output, error))
        return "já existe e tem o nome de um tile (" + name->tile +
               "), que o mosaico apagaria; a SAÍDA do mosaico vem depois das entradas";
    return "";
}

std::unique_ptr<BatchItem> ItemOf(const MosaicGroup& group, const std::filesystem::path& folder)
{
    auto item = std::make_unique<BatchItem>();
    for (const MosaicMember& member : group.members) {
        if (!item->display.empty())
            item->display += " + ";
        item->display += Shown(member);
        if (item->field.empty())
            item->field = member.field;
    }
    if (group.members.size() == 1) {
        item->input = group.members.front().input;
    } else {
        for (const MosaicMember& member : group.members) {
            item->mosaic.push_back(member.input);
            item->mosaicShown.push_back(Shown(member));
        }
    }
    // Completed here, once: the job takes the name as it stands.
    item->output = Utf8Path(CompleteOutputPath(folder / PathFromUtf8(group.output)));
    if (group.members.size() > 1)
        item->shortName = Utf8Path(PathFromUtf8(item->output).filename());
    if (!group.refusal.empty()) {
        item->refusal = group.refusal;
        item->concerns = item->output;
    }
    return item;
}

} // namespace

std::vector<std::unique_ptr<BatchItem>> PlanMosaics(const BatchOptions& options)
{
    std::vector<std::unique_ptr<BatchItem>> items, refused;
    const bool grouped = !options.outputFolder.empty();
    const std::vector<MosaicGroup> groups =
        grouped ? GroupForMosaic(MembersOf(options, refused)) : std::vector<MosaicGroup>{Everything(options)};
    const std::filesystem::path folder = PathFromUtf8(options.outputFolder);

    std::map<FileKey, std::string> inputs;
    for (const std::string& input : options.inputs)
        inputs.emplace(KeyOf(PathFromUtf8(input)), input);
    std::map<FileKey, std::size_t> outputs;
    for (const MosaicGroup& group : groups) {
        // items and groups go one for one until the refused granules are added.
        std::unique_ptr<BatchItem> item = ItemOf(group, folder);
        if (!grouped && item->refusal.empty()) {
            item->refusal = NoOutputForAll(options.output, item->output);
            item->concerns = item->refusal.empty() ? "" : options.output;
        }
        if (!item->refusal.empty()) {
            items.push_back(std::move(item));
            continue;
        }
        const FileKey output = KeyOf(PathFromUtf8(item->output));
        auto sameAsInput = inputs.find(output);
        // A file written over itself is the job's own refusal.
        const bool ownInput = group.members.size() == 1 && sameAsInput != inputs.end() &&
                              KeyOf(PathFromUtf8(group.members.front().input)) == output;
        if (sameAsInput != inputs.end() && !ownInput) {
            item->refusal = "a saída " + item->output + " é o arquivo de entrada " + sameAsInput->second;
        } else if (auto [earlier, added] = outputs.emplace(output, items.size()); !added) {
            item->concerns = item->output;
            item->refusal = "dois grupos gravariam esta saída, o de " + groups[earlier->second].members.front().input +
                            " e o de " + group.members.front().input;
        } else if (options.noClobber && !ownInput) {
            std::error_code error;
            item->skipped = std::filesystem::is_regular_file(PathFromUtf8(item->output), error);
        }
        items.push_back(std::move(item));
    }
    for (std::unique_ptr<BatchItem>& item : refused)
        items.push_back(std::move(item));
    return items;
}
