// NativeImage.h - CNativeImage, a bitmap in one movable block built from a
// TW_IMAGEINFO description, and CNativeImageEx, which frees its bitmap when
// it goes.
//
// Entry points: CNativeImage::Create, CreateWithBits, Bits, Unlock, Free,
//   ReadHeader, SwapRedBlue, FlipLines; Handle, ImageSize, Info, Attach,
//   Detach; CNativeImageEx.
#ifndef KV_SERVICE_IMAGING_NATIVE_IMAGE_H
#define KV_SERVICE_IMAGING_NATIVE_IMAGE_H

#include "DibHeader.h"
#include "TwainImageInfo.h"

#include "Framing.h"

class CNativeImage : TW_IMAGEINFO {
public:
    CNativeImage();
    explicit CNativeImage(const TW_IMAGEINFO &info);

    // The header and palette (kind as in FillPaletteByKind) without pixel room.
    bool Create(const TW_IMAGEINFO &info, int palette_kind, bool inverted);
    // As Create, with room for the pixel lines and 16 spare bytes, all zero;
    // without `zero_lines` the lines are left as found (the caller writes
    // every byte of them) and only the spare bytes are zeroed.
    bool CreateWithBits(const TW_IMAGEINFO &info, int palette_kind, bool inverted, bool zero_lines = true);
    BYTE *Bits();
    void Unlock();
    void Free();
    // Copies the header; a zero image size or colours-used field is filled in.
    bool ReadHeader(BITMAPINFOHEADER &out) const;

    static void SwapRedBlue(BYTE *bytes, uint32_t bytes_per_line, uint32_t lines);
    static bool FlipLines(BYTE *bytes, uint32_t bytes_per_line, uint32_t lines);

    HGLOBAL Handle() const { return m_hDib; }
    DWORD ImageSize() const { return m_dwImageSize; }
    const TW_IMAGEINFO &Info() const { return *this; }
    // Takes over a bitmap block (an earlier one is freed) or hands it back.
    void Attach(HGLOBAL dib);
    HGLOBAL Detach();

private:
    HGLOBAL m_hDib = nullptr;
    DWORD m_dwImageSize = 0;
};

class CNativeImageEx : public CNativeImage {
public:
    CNativeImageEx() = default;
    explicit CNativeImageEx(const ::TW_IMAGEINFO &info) : CNativeImage(info) {}
    CNativeImageEx(const CNativeImageEx &) = delete;
    CNativeImageEx &operator=(const CNativeImageEx &) = delete;
    virtual ~CNativeImageEx();
};

#endif
