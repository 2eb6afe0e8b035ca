#include "EosFile.h"
#include "GranuleChecks.h"
#include "HdfEos.h"

#include "HdfLock.h"

#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// HDF-EOS parses the structure metadata into fixed buffers of a few hundred bytes, one
// "name=value" line at a time: a longer line, which no writer of the library produces,
// would overrun them. Such a file is refused before the library parses it.
constexpr std::size_t kLongestMetadataLine = 256;
// Large enough for any real granule (MODIS writes one or two chunks of 32000 bytes).
constexpr int kMostMetadataChunks = 64;

bool LinesAreShort(const std::string& text)
{
    std::size_t lineLength = 0;
    for (char c : text) {
        lineLength = (c == '\n') ? 0 : lineLength + 1;
        if (lineLength >= kLongestMetadataLine)
            return false;
    }
    return true;
}

// StructMetadata.0, .1, ... taken together, or empty when a chunk is not text or unsafe
// for the library's line buffers.
std::string ReadStructMetadata(std::int32_t sd)
{
    std::string metadata;
    for (int chunk = 0; chunk < kMostMetadataChunks; ++chunk) {
        std::string name = "StructMetadata." + std::to_string(chunk);
        std::int32_t index = SDfindattr(sd, name.c_str());
        if (index == FAIL)
            break;
        char attributeName[H4_MAX_NC_NAME + 1] = {};
        std::int32_t type = 0, count = 0;
        if (SDattrinfo(sd, index, attributeName, &type, &count) == FAIL ||
            (type != DFNT_CHAR8 && type != DFNT_UCHAR8) || count <= 0) {
            metadata.clear();
            break;
        }
        std::string text(static_cast<std::size_t>(count), '\0');
        bool read = SDreadattr(sd, index, text.data()) != FAIL;
        text.resize(std::strlen(text.c_str())); // writers pad chunks with zeros
        if (!read || !LinesAreShort(text)) {
            metadata.clear();
            break;
        }
        metadata += text;
    }
    return metadata;
}

bool IsRegularFile(const char* path)
{
    struct stat status;
    return stat(path, &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

bool EosFile::Open(const char* path)
{
    // A FIFO or a device could block the job forever.
    if (!IsRegularFile(path) || !HasSoundDescriptors(path) || Hishdf(path) != TRUE)
        return false;
    // Opening parses no metadata: it is checked, through the file as opened, before any call
    // that parses it.
    m_file = GDopen(const_cast<char*>(path), DFACC_READ);
    if (m_file == FAIL || EHidinfo(m_file, &m_hdf, &m_scientificData) == FAIL)
        return false;
    std::string metadata = ReadStructMetadata(m_scientificData);
    if (metadata.empty() || !HasSoundStructure(metadata, m_structure))
        return false;
    for (std::size_t i = 0; i < m_structure.size(); ++i)
        m_gridByName.emplace(m_structure[i].name, i);
    m_metadataLength = metadata.size();
    return true;
}

const StructureGrid* EosFile::Structure(const std::string& gridName) const
{
    auto found = m_gridByName.find(gridName);
    return found == m_gridByName.end() ? nullptr : &m_structure[found->second];
}

EosFile::~EosFile()
{
    if (m_file == FAIL)
        return;
    auto lock = LockHdf();
    GDclose(m_file);
}

EosGridHandle::EosGridHandle(const EosFile& file, const char* gridName)
    : m_grid(GDattach(file.Id(), const_cast<char*>(gridName)))
{}

EosGridHandle::~EosGridHandle()
{
    if (m_grid != FAIL)
        GDdetach(m_grid);
}
