// dtr_photos2_test.cpp - drawn flatbed previews through libkvdtr2's DTR_*
// exports for the QL-210 (model 149), whose reflective detection runs in the
// second-generation detector: the model's hardware-data file is written by
// the builder into a temporary directory that the library is pointed at,
// and the photos come back counted, turned and placed as drawn. The DTR_*
// detection takes previews of 50 dpi only; the same previews run through
// the detector directly in photo_search2_test.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "DtrExports.h"
#include "HrdFileBuilder.h"
#include "PreviewKit.h"
#include "TwkqRecords.h"

namespace {

using kvtest::PhotoStyle;
using kvtest::Preview;
using kvtest::RotRect;

constexpr double kPi = 3.14159265358979323846;

// The QL-210's file with the builder's reflective values; border zones of
// another distance and threshold when asked.
std::string WriteModel149File(const HrdTempDir &dir, uint32_t zoneDistance = 2500, uint16_t zoneThreshold = 160) {
    using namespace HrdLayout;
    HrdFileBuilder b = ReflectiveHrdFile();
    for (size_t side : {kTipLeft, kTipTop, kTipRight, kTipBottom})
        b.Number(kTipThre + side + kTipDistance, zoneDistance).Word(kTipThre + side + kTipThreshold, zoneThreshold);
    return b.WriteTo(dir.File(HrdFileName(149)));
}

// Points the library at a directory for as long as it lives.
class HardwareDataDir {
public:
    explicit HardwareDataDir(const std::string &path) {
        if (const char *old = std::getenv("KV_HARDWARE_DATA_DIR")) saved_ = old, had_ = true;
        setenv("KV_HARDWARE_DATA_DIR", path.c_str(), 1);
    }
    ~HardwareDataDir() {
        if (had_)
            setenv("KV_HARDWARE_DATA_DIR", saved_.c_str(), 1);
        else
            unsetenv("KV_HARDWARE_DATA_DIR");
    }

private:
    std::string saved_;
    bool had_ = false;
};

double FixToRadians(TW_FIX32 f) { return static_cast<double>(f.Whole) + static_cast<double>(f.Frac) / 65536.0; }

struct Box {
    double left, top, right, bottom;
};

Box BoxOf(const RotRect &r) {
    Box b{1e9, 1e9, -1e9, -1e9};
    for (const auto &p : kvtest::RotRectCorners(r)) {
        b.left = std::min(b.left, p[0]), b.right = std::max(b.right, p[0]);
        b.top = std::min(b.top, p[1]), b.bottom = std::max(b.bottom, p[1]);
    }
    return b;
}

double IoU(const Box &a, const Box &b) {
    const double w = std::min(a.right, b.right) - std::max(a.left, b.left);
    const double h = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
    const double inter = w > 0 && h > 0 ? w * h : 0.0;
    return inter / ((a.right - a.left) * (a.bottom - a.top) + (b.right - b.left) * (b.bottom - b.top) - inter);
}

TEST(DtrPhotos2, Model149FindsTheDrawnPhotos) {
    HrdTempDir dir;
    WriteModel149File(dir);
    HardwareDataDir pointed(dir.Path());
    struct Case {
        const char *name;
        long dpi;
        std::vector<std::array<double, 5>> mm;  // centre x, y, width, height (mm), degrees
    };
    const Case cases[] = {
        {"one upright", 50, {{100, 120, 90, 60, 0}}},
        {"one turned 10 degrees", 50, {{100, 130, 90, 60, 10}}},
        {"two", 50, {{70, 80, 60, 40, 3}, {130, 200, 50, 70, -4}}},
        {"three", 50, {{60, 60, 40, 30, 0}, {150, 70, 50, 35, 6}, {100, 200, 80, 55, -12}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Preview p(Preview(1, 1, c.dpi).Px(210), Preview(1, 1, c.dpi).Px(280), c.dpi, 1);
        std::vector<RotRect> drawn;
        uint32_t seed = 3;
        for (const auto &m : c.mm) {
            const RotRect r{static_cast<double>(p.Px(m[0])), static_cast<double>(p.Px(m[1])),
                            static_cast<double>(p.Px(m[2])), static_cast<double>(p.Px(m[3])), m[4]};
            PhotoStyle style;
            style.texture = 60;
            style.seed = seed++;
            p.Photo(r, style);
            drawn.push_back(r);
        }
        uint16_t cc = 0;
        ASSERT_EQ(DTR_Initialize(&cc, 149), 0) << cc;
        TWKQ_DETECTIMAGEINFO rec{};
        rec.DetectionData.pImage = p.Data();
        rec.DetectionData.wDataType = TWKQ_DATATYPE_BGR;
        rec.DetectionData.lWidth = p.Width();
        rec.DetectionData.lHeight = p.Height();
        rec.DetectionData.lBytesPerLine = p.Stride();
        rec.DetectionData.lResolution = p.Dpi();
        rec.dwModelID = 149;
        rec.sFilmType = -1;
        long count = 0;
        ASSERT_EQ(DTR_DetectImageInfo(&cc, &rec, nullptr, &count), 0) << "condition code " << cc;
        EXPECT_EQ(rec.sFilmType, 1) << "a photo page";
        ASSERT_EQ(count, static_cast<long>(drawn.size()));
        std::vector<TWKQ_DETECTIONINFO> areas(static_cast<size_t>(count));
        ASSERT_EQ(DTR_GetImageLocation(&cc, count, areas.data()), 0);
        for (const RotRect &r : drawn) {
            double best = 0, angle = 0;
            for (const TWKQ_DETECTIONINFO &a : areas) {
                const TWKQ_LOCATIONDATA &l = a.LocationData;
                const Box found{static_cast<double>(l.lLeft), static_cast<double>(l.lTop),
                                static_cast<double>(l.lLeft + l.lWidth), static_cast<double>(l.lTop + l.lHeight)};
                if (IoU(found, BoxOf(r)) > best) best = IoU(found, BoxOf(r)), angle = FixToRadians(l.fixAngle);
            }
            EXPECT_GT(best, 0.9) << "photo at " << r.cx << "," << r.cy;
            EXPECT_NEAR(angle * 180.0 / kPi, r.degrees, 0.5) << "photo at " << r.cx << "," << r.cy;
        }
    }
    DLL_Terminate();
}

// The file is what the detection reads: border zones of 150 mm at
// threshold 0 cover the whole preview, and nothing is then darker than its
// threshold.
TEST(DtrPhotos2, BorderZonesComeFromTheFile) {
    for (uint32_t distance : {2500u, 15000u}) {
        HrdTempDir dir;
        WriteModel149File(dir, distance, distance == 2500 ? 160 : 0);
        HardwareDataDir pointed(dir.Path());
        Preview p(400, 550, 50, 1);
        PhotoStyle style;
        style.texture = 40;
        p.Photo({200, 250, 180, 120, 0}, style);
        uint16_t cc = 0;
        ASSERT_EQ(DTR_Initialize(&cc, 149), 0) << cc;
        TWKQ_DETECTIMAGEINFO rec{};
        rec.DetectionData.pImage = p.Data();
        rec.DetectionData.wDataType = TWKQ_DATATYPE_BGR;
        rec.DetectionData.lWidth = p.Width();
        rec.DetectionData.lHeight = p.Height();
        rec.DetectionData.lBytesPerLine = p.Stride();
        rec.DetectionData.lResolution = p.Dpi();
        rec.dwModelID = 149;
        rec.sFilmType = -1;
        long count = 0;
        const uint16_t r = DTR_DetectImageInfo(&cc, &rec, nullptr, &count);
        if (distance == 2500) {
            EXPECT_EQ(r, 0);
            EXPECT_EQ(count, 1);
        } else {
            EXPECT_EQ(count, 0) << "result " << r << " condition code " << cc;
        }
        DLL_Terminate();
    }
}

}  // namespace
