// pardovex-bench-many-fields FILE.hdf fields|grids COUNT: a granule of COUNT int16 fields of
// 4 x 4 in one grid, or of COUNT grids of one such field each, every field of its own values,
// for bench/manyfields.sh.
#include "TestGranule.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool grids = argc == 4 && std::strcmp(argv[2], "grids") == 0;
    if (argc != 4 || (!grids && std::strcmp(argv[2], "fields") != 0) || std::atoi(argv[3]) <= 0) {
        std::fprintf(stderr, "uso: pardovex-bench-many-fields ARQUIVO.hdf fields|grids N\n");
        return 2;
    }
    const int count = std::atoi(argv[3]);
    TestGranule granule;
    granule.grids.clear();
    TestGrid grid;
    grid.width = grid.height = 4;
    grid.fields.clear();
    for (int i = 0; i < count; ++i) {
        TestField field;
        field.name = "Field " + std::to_string(i);
        field.samples.assign(16, static_cast<double>(i % 30000));
        if (grids) {
            grid.name = "Grid " + std::to_string(i);
            grid.fields = {field};
            granule.grids.push_back(grid);
        } else {
            grid.fields.push_back(field);
        }
    }
    if (!grids)
        granule.grids.push_back(grid);
    return WriteTestGranule(argv[1], granule) ? 0 : 1;
}
