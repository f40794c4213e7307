// PhotoSearch2.cpp - the photo search of the second-generation detector:
// regions of high local grey-level dispersion (photos are textured, the
// glass and plain paper are not) become candidate photos, each absorbs the
// photo areas of the first labelling, and each photo's rectangle is then
// refined from its bright outline.
//
// Entry points: CImgDetect2::AnalysisPhotoArea, TransDespersionData,
// TransPluseData, TransMedianSmoothData, TransEdgeData, CheckEdge,
// AnalysisDespEdgeData, EdgeInverseDetection2.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "CImgDetect2.h"
#include "ModelValues.h"
#include "ReflectiveDetail.h"

namespace {

// Index i of a row or column of n cells, mirrored at both ends (-1 is 1,
// n is n - 2) and folded again for indexes farther out, so that any index
// lands inside; a single cell mirrors onto itself.
inline long Mirror(long i, long n) {
    // A period of 2n - 2 would be zero for a single cell, and the remainder below would divide by
    // it.
    if (n <= 1) return 0;
    const long period = 2 * n - 2;
    // The remainder keeps the sign of i, hence the correction for negatives. With n = 5 the period
    // is 8: -1 gives 7 and folds to 1, 5 folds to 3, and 9 gives 1.
    long k = i % period;
    if (k < 0) k += period;
    return k < n ? k : period - k;
}

// The window of work images the second labelling needs, in elements; none
// beyond what one movable-memory block of 32-bit size holds.
inline bool LongImageFits(long w, long h) {
    // Both sides must be positive before the casts, which would turn a negative into a huge
    // unsigned number.
    if (w < 1 || h < 1) return false;
    const uint64_t cells = static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
    return cells <= 0xFFFFFFFFull / sizeof(long);
}

// 8 x centre - every other value of the size x size neighbourhood.
inline long EdgeSum(const unsigned char *image, long w, long h, long size, long y, long x) {
    const long half = size / 2;
    long sum = 0;
    for (long dy = -half; dy <= half; ++dy) {
        const unsigned char *row = image + Mirror(y + dy, h) * w;
        for (long dx = -half; dx <= half; ++dx) sum -= row[Mirror(x + dx, w)];
    }
    const long c = image[y * w + x];
    // The loop has already subtracted the centre once, so it is added back before the weight of 8.
    // For size 3 the weights cancel on flat grey; a centre of 250 among eight neighbours of 240
    // gives 2000 - 1920 = 80.
    return sum + c + 8 * c;
}

}  // namespace

// The dispersion mask is joined with the first labelling's pixels before the edge image is made,
// because edges are accepted only inside that mask. Both labellings must still be present when
// AnalysisDespEdgeData exchanges them, so it runs last. From the median step on, errors pass
// through the common exit that frees the smoothed image.
IPCError CImgDetect2::AnalysisPhotoArea() {
    const long M = kvrefl::TruncLong(m_TipZoneOut[0].dWidth);
    const long margin = M / 2;
    if (!m_pbyGray)
        if (IPCError e = TransGrayData()) return e;
    if (!PreviewUsable()) return IPC_BAD_PARAMETER;
    if (IPCError e = AllocLongImage(m_plDarkOrEdge)) return e;
    if (IPCError e = TransDespersionData(m_pbyGray, m_plDarkOrEdge, 5, 3, margin)) return e;
    if (IPCError e = TransPluseData(m_plDarkOrEdge, m_plabData)) return e;
    unsigned char *smoothed = kvrefl::AllocWork<unsigned char>(PixelCount());
    if (!smoothed) return IPC_NO_MEMORY;
    IPCError e = TransMedianSmoothData(m_pbyGray, smoothed, 3);
    if (e == IPC_SUCCESS) e = AllocLongImage(m_plEdge);
    if (e == IPC_SUCCESS) e = TransEdgeData(m_plDarkOrEdge, smoothed, m_plEdge, 3);
    if (e == IPC_SUCCESS) e = AnalysisDespEdgeData(margin);
    kvrefl::FreeWork(smoothed);
    return e;
}

IPCError CImgDetect2::TransDespersionData(unsigned char *grey, long *out, long window, long step, long margin) {
    if (!grey || !out) return IPC_NO_MEMORY;
    const long w = ImageWidth(), h = ImageHeight();
    if (w < 1 || h < 1) return IPC_NO_MEMORY;
    // A window or step that is no cell wide samples nothing.
    if (window < 1 || step < 1 || window > 255) return IPC_BAD_PARAMETER;
    // A margin wider than the preview leaves no sample either way.
    margin = kvrefl::ClampLong(margin, 0, std::max(w, h));
    std::memset(out, 0, static_cast<size_t>(PixelCount()) * sizeof(long));
    const long half = window / 2;
    // Counts the window centres along one side, keeping whole windows inside the margins. For n =
    // 100, margin 10, window 5 and step 3, centres run from 12 to below 88: (76 - 1) / 3 + 1 = 26,
    // the last at 87.
    auto count = [&](long n) {
        const long first = margin + half, end = n - half - margin;
        return first < end ? (end - first - 1) / step + 1 : 0L;
    };
    const long ny = count(h), nx = count(w);
    // A preview too small for one sample is no error: the output stays all zero.
    if (ny == 0 || nx == 0) return IPC_SUCCESS;
    kvrefl::Scratch<long> cells(ny * nx), sorted(ny * nx);
    if (!cells || !sorted) return IPC_NO_MEMORY;
    const long area = window * window;
    long n = 0;
    for (long j = 0; j < ny; ++j) {
        const long cy = margin + half + j * step;
        for (long i = 0; i < nx; ++i) {
            const long cx = margin + half + i * step;
            long sum = 0;
            for (long yy = cy - half; yy <= cy + half; ++yy) {
                const unsigned char *row = grey + Mirror(yy, h) * w;
                for (long xx = cx - half; xx <= cx + half; ++xx) sum += row[Mirror(xx, w)];
            }
            // The mean is rounded down, and the measure is the plain sum of squared differences,
            // not divided by the area. In a 5 x 5 window, differences of 5 everywhere add up to
            // 625.
            const long mean = sum / area;
            long s = 0;
            for (long yy = cy - half; yy <= cy + half; ++yy) {
                const unsigned char *row = grey + Mirror(yy, h) * w;
                for (long xx = cx - half; xx <= cx + half; ++xx) {
                    const long d = row[Mirror(xx, w)] - mean;
                    s += d * d;
                }
            }
            // Strong dispersion is capped at 1000 and kept out of the sorted list. The threshold
            // comes from that list, so it cannot exceed 999 and capped samples pass it in every
            // case.
            if (s <= 999) {
                sorted[n++] = s;
                cells[j * nx + i] = s;
            } else {
                cells[j * nx + i] = 1000;
            }
        }
    }
    std::qsort(sorted.get(), static_cast<size_t>(n), sizeof(long), Compare);
    long T = 0;
    // The spread of the highest ranks, scaled by the model's factor, sets the limit; were the
    // factor 0.1, a spread of 400 would give 40. The walk goes down from the top to the first
    // value whose 1001st lower rank lies within that limit, where many samples have nearly equal
    // dispersion. With too few samples, or no such place, the threshold stays 0 and any nonzero
    // dispersion passes.
    if (n > 1001) {
        const double F = ModelDispersionFactor();
        const long limit = kvrefl::TruncLong(static_cast<double>(sorted[n - 1] - sorted[n - 1001]) * F);
        for (long i = n - 1; i >= 1001; --i)
            if (sorted[i] - sorted[i - 1001] <= limit) {
                T = sorted[i];
                break;
            }
    }
    // Each passing sample paints a block around its centre. With step 3 the half is 1, so the 3 x
    // 3 blocks of neighbouring samples meet without gaps.
    const long s2 = step / 2;
    for (long j = 0; j < ny; ++j) {
        const long cy = margin + half + j * step;
        for (long i = 0; i < nx; ++i) {
            if (cells[j * nx + i] <= T) continue;
            const long cx = margin + half + i * step;
            const long y0 = std::max(cy - s2, 0L), y1 = std::min(cy + s2, h - 1);
            const long x0 = std::max(cx - s2, 0L), x1 = std::min(cx + s2, w - 1);
            for (long y = y0; y <= y1; ++y)
                for (long x = x0; x <= x1; ++x) out[y * w + x] = 1;
        }
    }
    return IPC_SUCCESS;
}

// The destination is the first argument and the source the second. Pixels already set in the
// destination stay set, so the result is the union of the two images.
IPCError CImgDetect2::TransPluseData(long *out, long *in) const {
    if (!out || !in) return IPC_NO_MEMORY;
    const long n = PixelCount();
    for (long i = 0; i < n; ++i)
        if (in[i] > 0) out[i] = 1;
    return IPC_SUCCESS;
}

IPCError CImgDetect2::TransMedianSmoothData(unsigned char *in, unsigned char *out, long size) const {
    if (!in || !out) return IPC_NO_MEMORY;
    if (size < 1 || size > 255) return IPC_BAD_PARAMETER;
    const long w = ImageWidth(), h = ImageHeight(), half = size / 2, cells = size * size;
    kvrefl::Scratch<unsigned char> values(cells);
    if (!values) return IPC_NO_MEMORY;
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            long k = 0;
            // The upper bound gives exactly size rows and columns even for an even size, which
            // matches the cells reserved.
            for (long dy = -half; dy < size - half; ++dy) {
                const unsigned char *row = in + Mirror(y + dy, h) * w;
                for (long dx = -half; dx < size - half; ++dx) values[k++] = row[Mirror(x + dx, w)];
            }
            // Only the middle element has to be in its sorted place, so a full sort is not needed.
            // For size 3 it is index 4 of 9: a lone 20 among eight values of 200 comes out as 200.
            // The output must be a separate image because later pixels still read the original
            // neighbours.
            std::nth_element(values.get(), values.get() + cells / 2, values.get() + cells);
            out[y * w + x] = values[cells / 2];
        }
    return IPC_SUCCESS;
}

// Applies the limit test of TransEdgeData to one pixel, without that method's mask and brightness
// conditions. Positions outside the image give false, since the centre is read without mirroring.
bool CImgDetect2::CheckEdge(unsigned char *image, long size, long y, long x) const {
    const long w = ImageWidth(), h = ImageHeight();
    if (!image || size < 1 || size > 255 || x < 0 || y < 0 || x >= w || y >= h) return false;
    // The limit comes from the hardware data as a 32-bit number: compared
    // as a 64-bit value, so that its negative never wraps.
    const long L = ModelPhotoEdgeLimit();
    const long sum = EdgeSum(image, w, h, size, y, x);
    return sum > L || sum < -L;
}

IPCError CImgDetect2::TransEdgeData(long *in, unsigned char *smooth, long *out, long size) const {
    if (!in || !smooth || !out) return IPC_NO_MEMORY;
    if (size < 1 || size > 255) return IPC_BAD_PARAMETER;
    const long w = ImageWidth(), h = ImageHeight();
    const long L = ModelPhotoEdgeLimit();
    for (long y = 0; y < h; ++y)
        for (long x = 0; x < w; ++x) {
            const long i = y * w + x;
            bool edge = false;
            // An edge needs a pixel inside the mask whose smoothed grey is at least 200, which
            // keeps the outline to bright pixels. The limit works on both signs, for a pixel
            // brighter or darker than its surroundings.
            if (in[i] == 1 && smooth[i] > 199) {
                const long sum = EdgeSum(smooth, w, h, size, y, x);
                edge = sum > L || sum < -L;
            }
            out[i] = edge ? 1 : 0;
        }
    return IPC_SUCCESS;
}

// Labels the dispersion mask afresh and keeps a new area as a photo only if it overlaps a photo of
// the first labelling. The old tables are set aside in locals and their members cleared before the
// labelling fills them again; the locals then own the old memory until the clean-up.
IPCError CImgDetect2::AnalysisDespEdgeData(long margin) {
    if (!m_plDarkOrEdge || !m_plabData) return IPC_NO_MEMORY;
    // The first labelling is kept aside; the dispersion image becomes the
    // label image and the first label image waits in m_plDarkOrEdge.
    short *oldTypes = m_plabInfo;
    AREA_INFO *oldAreas = m_pAreaInfo;
    const long oldNum = m_lAreaNum;
    LOCATION_DATA *oldLocation = m_pLocation;
    m_nNoSkew = 1;
    m_lAreaNum = 0;
    m_plabInfo = nullptr;
    m_pAreaInfo = nullptr;
    m_lPhotoCount = 0;
    // The swap must follow the saving of the old tables and precede the labelling, which reads its
    // input from the label image.
    std::swap(m_plabData, m_plDarkOrEdge);
    m_pLocation = nullptr;
    m_lLocationNum = 0;
    long *oldLab = m_plDarkOrEdge;
    // Every way out frees the first labelling; the pointer to its label
    // image is cleared with it, so that a later analysis on this detector
    // never reads the freed image.
    auto cleanUp = [&]() {
        kvrefl::FreeWork(oldTypes);
        kvrefl::FreeWork(oldAreas);
        kvrefl::FreeWork(m_plDarkOrEdge);
        std::free(oldLocation);
    };
    IPCError e = DoAreaLabeling();
    if (e == IPC_SUCCESS) e = AnalysisAreaType();
    if (e != IPC_SUCCESS) {
        cleanUp();
        return e;
    }
    // The typing has counted its own photos; only those confirmed below are counted again.
    m_lTextCount = m_lPhotoCount = m_lDrawCount = m_lSparseCount = 0;
    const long w = ImageWidth(), h = ImageHeight();
    // Three millimetres in pixels, rounded, plus one: at 75 dots per inch 8.86 becomes 9, and d is
    // 10.
    const long d = kvrefl::TruncLong(static_cast<double>(m_DetectData.lResolution) * 3.0 / 25.4 + 0.5) + 1;
    // oldTypes holds a type for each old area only when the old typing ran.
    const long oldTyped = oldTypes ? oldNum : 0;
    for (long i = 0; i < m_lAreaNum && e == IPC_SUCCESS; ++i) {
        // Area i carries label i + 2, in the old labelling as well as in the new one.
        const long li = i + 2;
        AREA_INFO &area = m_pAreaInfo[i];
        if (oldTyped == 0 || !oldAreas) {
            m_plabInfo[i] = AREA_NOISE;
            continue;
        }
        const MYRECT box{area.lTop, area.lBottom, area.lLeft, area.lRight};
        bool matched = false;
        // An area typed as anything but a photo skips this loop, stays unmatched and becomes
        // noise.
        for (long j = 0; j < oldTyped && m_plabInfo[i] == AREA_PHOTO; ++j) {
            AREA_INFO &old = oldAreas[j];
            if (old.lCount == 0 || oldTypes[j] != AREA_PHOTO) continue;
            if (!IsAreaOverlap(box, MYRECT{old.lTop, old.lBottom, old.lLeft, old.lRight})) continue;
            matched = true;
            // The old box's last row and column are not visited.
            const long y0 = std::max(old.lTop, 0L), y1 = std::min(old.lBottom, h);
            const long x0 = std::max(old.lLeft, 0L), x1 = std::min(old.lRight, w);
            for (long y = y0; y < y1; ++y)
                for (long x = x0; x < x1; ++x) {
                    const long k = y * w + x;
                    if (oldLab[k] == j + 2 && m_plabData[k] != li) {
                        m_plabData[k] = li;
                        ++area.lCount;
                    }
                }
            // A zero count marks the old photo as taken, so it goes to the first new area that
            // overlaps it and is not absorbed again.
            old.lCount = 0;
        }
        if (!matched) {
            m_plabInfo[i] = AREA_NOISE;
            continue;
        }
        m_plabInfo[i] = AREA_PHOTO;
        const long P = m_lPhotoCount;
        // Element 0 is left to the document and photos start at 1, so the first photo needs two
        // elements. The pointer is taken after the growth, which may move the table.
        if ((e = GrowLocationsTo(P + 2)) != IPC_SUCCESS) break;
        ++m_lPhotoCount;
        LOCATION_DATA *loc = &m_pLocation[P + 1];
        auto fromBox = [&]() {
            loc->lTop = box.lTop;
            loc->lLeft = box.lLeft;
            // Box edges are inclusive, so columns 10 to 19 give a width of 10.
            loc->lWidth = loc->lRectWidth = std::labs(box.lRight - box.lLeft) + 1;
            loc->lHeight = loc->lRectHeight = std::labs(box.lBottom - box.lTop) + 1;
        };
        loc->lLabel = li;
        fromBox();
        if ((e = FindSkewAngle(loc, box, li)) != IPC_SUCCESS) break;
        // A photo that reaches within d of all four sides has no outline to look for. The measured
        // record is copied out first, then the photo is set upright with its box as rectangle.
        const bool fills = loc->lRectHeight >= h - 2 * d && loc->lRectWidth >= w - 2 * d && loc->lLeft <= d &&
                           loc->lTop <= d && loc->lLeft + loc->lWidth > w - d && loc->lTop + loc->lHeight > h - d;
        if (fills) {
            CopyLocationOut(*loc, m_InverseLocation);
            loc->dAngle = 0.0;
            loc->lOffsetX = loc->lOffsetY = 0;
            loc->lRectWidth = loc->lWidth;
            loc->lRectHeight = loc->lHeight;
            continue;
        }
        // The outline window is cut from the labelled box, so position and sizes are set back from
        // what the skew measurement wrote.
        fromBox();
        bool accepted = false;
        m_nInverseEdge = 1;
        e = EdgeInverseDetection2(loc, margin, accepted);
        // The flag is cleared before the error check, so it does not stay set when the loop is
        // left.
        m_nInverseEdge = 0;
        if (e != IPC_SUCCESS) break;
        // A refused outline leaves the box in the record, and the skew is measured again from the
        // labelled pixels.
        if (!accepted) {
            if ((e = FindSkewAngle(loc, box, li)) != IPC_SUCCESS) break;
            CopyLocationOut(*loc, m_InverseLocation);
        }
    }
    cleanUp();
    return e;
}

// Looks for the photo's outline in two ways, a filled outline in A and four traced sides in B, and
// prefers A when the two agree. A result of success with accepted false means that no outline was
// good enough and the location is unchanged.
IPCError CImgDetect2::EdgeInverseDetection2(LOCATION_DATA *location, long margin, bool &accepted) {
    accepted = false;
    if (!location) return IPC_BAD_PARAMETER;
    if (!m_plabData || !m_plEdge) return IPC_NO_MEMORY;
    const long iw = ImageWidth(), ih = ImageHeight();
    // The window is the photo's box and 31 cells around it; a box larger
    // than the preview comes from no labelling and has no outline to trace.
    constexpr long kReach = 1L << 40;
    // These ranges are checked before 62 is added and before a window is reserved.
    if (location->lWidth < 1 || location->lHeight < 1 || location->lWidth > iw || location->lHeight > ih ||
        location->lTop <= -kReach || location->lTop >= kReach || location->lLeft <= -kReach ||
        location->lLeft >= kReach)
        return IPC_SUCCESS;
    const long W = location->lWidth + 62, H = location->lHeight + 62;
    if (!LongImageFits(W, H)) return IPC_NO_MEMORY;
    POINT32 corners[4];
    for (POINT32 &c : corners) c = {-1, -1};
    unsigned char *window = kvrefl::AllocWork<unsigned char>(W * H);
    if (!window) return IPC_NO_MEMORY;
    IPCError e = MakeClipData(window, m_plabData, m_plEdge, location, W, H, 30);
    // Both candidates start as copies, so the caller's location stays available for the
    // comparisons. The corners keep -1 if no side is traced, which CheckPoint recognises.
    LOCATION_DATA A = *location, B = *location;
    long corrections[4] = {0, 0, 0, 0};
    if (e == IPC_SUCCESS) {
        CorrectTipArea(&B, corrections, margin);
        e = WriteHoughLine(window, W, H, &B, corrections, corners, margin, 30);
    }
    const LOCATION_DATA *taken = nullptr;
    // The order matters: the traced sides are drawn into the window before it is filled, and small
    // areas are removed before the remainder is measured. If either step reports failure, the
    // traced sides in B can still be used.
    if (e == IPC_SUCCESS && Fill(window, 255, 0, 0, 0, W, H) && RemoveSmallArea(window, W, H) != -1) {
        e = MakeFillDataToLocData(&A, window, W, H);
        // Both limits are exclusive. For a traced height of 200 the filled one must lie between
        // 160 and 240, and its box must also keep over 95 percent of the labelled height and
        // width.
        auto within = [](double v, double ref, double lo, double hi) { return lo * ref < v && v < hi * ref; };
        if (e == IPC_SUCCESS &&
            within(static_cast<double>(A.lRectHeight), static_cast<double>(B.lRectHeight), 0.8, 1.2) &&
            within(static_cast<double>(A.lRectWidth), static_cast<double>(B.lRectWidth), 0.8, 1.2) &&
            static_cast<double>(A.lHeight) > 0.95 * static_cast<double>(location->lHeight) &&
            static_cast<double>(A.lWidth) > 0.95 * static_cast<double>(location->lWidth))
            taken = &A;
    }
    if (e == IPC_SUCCESS && !taken) {
        const double lh = static_cast<double>(location->lHeight), lw = static_cast<double>(location->lWidth);
        const double bh = static_cast<double>(B.lHeight), bw = static_cast<double>(B.lWidth);
        // The traced box may be much larger than the labelled one but hardly smaller: a labelled
        // height of 210 needs a traced height between 200 and 300. The corner test also demands
        // four distinct corners.
        if (CheckPoint(W, H, corners) && 0.7 * bh < lh && lh < 1.05 * bh && 0.7 * bw < lw && lw < 1.05 * bw)
            taken = &B;
    }
    if (e == IPC_SUCCESS && taken) {
        LOCATION_DATA r = *taken;
        // Window cell 32 is the box's first row or column, so a top of 35 in a window for a box at
        // 100 becomes 103. The label is restored because the filled measurement replaced it with
        // 255.
        r.lTop += location->lTop - 32;
        r.lLeft += location->lLeft - 32;
        r.lLabel = location->lLabel;
        // The part beyond the preview is cut off: a top of -4 with height 100 becomes 0 with 96.
        // The offset drops by the same 4, since it counts from the edge that moved.
        if (r.lTop < 0) {
            r.lOffsetY += r.lTop;
            r.lHeight += r.lTop;
            r.lTop = 0;
        }
        if (r.lLeft < 0) {
            r.lOffsetX += r.lLeft;
            r.lWidth += r.lLeft;
            r.lLeft = 0;
        }
        // The far edges are cut after the near ones, from the corrected origin: top 700 and height
        // 120 on 800 rows leave 100.
        if (r.lTop + r.lHeight >= ih) r.lHeight = ih - r.lTop;
        if (r.lLeft + r.lWidth >= iw) r.lWidth = iw - r.lLeft;
        *location = r;
        accepted = true;
    }
    kvrefl::FreeWork(window);
    return e;
}
