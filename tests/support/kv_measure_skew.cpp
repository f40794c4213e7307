// kv-measure-skew - prints the angle of the printed lines on PNM pages, by
// the projection measure of the test tools (not the service's estimator).
//
//   kv-measure-skew FILE.pnm...
//
// One line a file: the angle in degrees, counter-clockwise as seen on the
// page, with two decimals, or "-" where no lines were found. Exit status 0
// when every file was read, 1 otherwise, 2 without files.
#include <cstdio>
#include <string>

#include "Pnm.h"
#include "SkewMeasure.h"

int main(int argc, char **argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: kv-measure-skew FILE.pnm...\n");
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        PnmImage image;
        std::string error;
        if (!read_pnm(argv[i], image, error)) {
            std::fprintf(stderr, "kv-measure-skew: %s\n", error.c_str());
            std::printf("-\n");
            status = 1;
            continue;
        }
        const std::vector<uint8_t> grey = grey_of_pnm(image);
        const SkewReading r = measure_skew(grey.data(), image.width, image.height, image.width);
        // No "-0.00" for a page that is upright.
        if (r.found) std::printf("%.2f\n", r.degrees > -0.005 && r.degrees < 0.005 ? 0.0 : r.degrees);
        else std::printf("-\n");
    }
    return status;
}
