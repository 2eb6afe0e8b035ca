// pardovex-make-granule-seeds FOLDER: small valid granules of every layout the reader takes,
// as seeds for the granule fuzz target.
#include "TestGranule.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: pardovex-make-granule-seeds PASTA\n");
        return 2;
    }
    const std::string folder = argv[1];
    TestGranule whole = VegetationGranule(12, 9);
    TestGranule chunked = whole;
    // Only the chunk size changes and the values stay those of whole, so the two files differ in
    // layout alone.
    for (TestField& field : chunked.grids[0].fields) {
        field.tileRows = 3;
        field.tileColumns = 4;
    }
    TestGranule plain = whole;
    for (TestField& field : plain.grids[0].fields)
        field.deflate = false;
    // This one starts from a default granule, not from whole. Projection, sphere, parameters and
    // both corners are all set again, so that none of the defaults for them remains beside the
    // geographic grid.
    TestGranule geographic;
    geographic.grids[0].projection = 0;
    geographic.grids[0].sphere = 0;
    geographic.grids[0].projectionParameters = {};
    geographic.grids[0].upperLeft = {-180000000.0, 90000000.0};
    geographic.grids[0].lowerRight = {180000000.0, -90000000.0};
    // The chain stops at the first write that fails: later files aren't made and the exit code is
    // 1.
    bool ok = WriteTestGranule(folder + "/inteiro.hdf", whole) && WriteTestGranule(folder + "/blocos.hdf", chunked) &&
              WriteTestGranule(folder + "/sem-compressao.hdf", plain) &&
              WriteTestGranule(folder + "/geografico.hdf", geographic);
    return ok ? 0 : 1;
}
