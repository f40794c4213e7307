// dib_rle.cpp - fuzz target: a bitmap block from elsewhere through the size
// check, the run-length decoders and the binarisation.
//
// Entry point: LLVMFuzzerTestOneInput.
//
// Input: one byte for the binarisation mode (0 to 3, modulo), one for its
// level, then the movable block as the service would be handed it (header,
// palette, bits or a compressed stream).
//
// A short stream may rightly announce a huge bitmap; the harness leaves out
// bitmaps beyond 1 MiB of lines, which would only spend the run on
// clearing memory.
#include <cstdint>
#include <cstring>

#include "DecodeRLE.h"
#include "DibHeader.h"
#include "ToBinaryDIB.h"
#include "windows.h"

namespace {

bool small_enough(const DibLayout &layout) {
    const uint64_t lines = static_cast<uint64_t>(layout.height < 0 ? -layout.height : layout.height);
    return layout.stride == 0 || lines <= (uint64_t{1} << 20) / layout.stride;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 3) return 0;
    const int mode = data[0] % 4;
    const int level = data[1];
    data += 2;
    size -= 2;
    HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE, size);
    if (!dib) return 0;
    std::memcpy(GlobalLock(dib), data, size);
    GlobalUnlock(dib);

    DibLayout layout;
    if (DibCheckLayout(dib, layout) && small_enough(layout)) {
        if (layout.compression == BI_RLE8 || layout.compression == BI_RLE4) {
            CDecodeRLE decoder;
            if (HGLOBAL plain = decoder.DecodeBitmap(dib, layout)) GlobalFree(plain);
        }
        int error = 0;
        if (HGLOBAL bits = DIBToBinary(dib, mode, level, nullptr, nullptr, &error)) GlobalFree(bits);
    }
    GlobalFree(dib);
    return 0;
}
