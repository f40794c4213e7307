// IPCClass.h - the analysis object that lives between the IPC_* calls of a
// multi-step analysis (initialise, count, read out images), held in the
// library's g_pIPCClass.
//
// Entry points: IPCClass::Initialize, InitEx, Init, GetImageCount,
// GetImageInfoEx, GetImageInfo, GetHolderID, DoAutoLocation, WriteBmpFile;
// the size rules GetImgSize, GetOptionType, GetInitAreaClass; the parameter
// checks; the utilities FindFileName and UpsideDown; g_pIPCClass.
#ifndef KV_ANALYSIS_INTERFACE_IPCCLASS_H
#define KV_ANALYSIS_INTERFACE_IPCCLASS_H

#include "IpcExports.h"

class CImgDetect;
class CImgDetect2;
class CFAR;

class IPCClass {
public:
    IPCClass() = default;
    ~IPCClass();
    IPCClass(const IPCClass &) = delete;
    IPCClass &operator=(const IPCClass &) = delete;

    IPCError Initialize(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model,
                        IPC_HolderId holder, IPC_FilmSize size, long option);
    IPCError InitEx(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, short *filmType, unsigned long model,
                    IPC_HolderId holder, IPC_FilmSize size, long option);
    IPCError Init(DOCUMENT_SOURCE source, short *filmType, const PREVIEW_DATA &preview);
    IPCError GetImageCount(PREVIEW_DATA *preview, short *filmType, ImgFilmType *pageType, long *count, long *list0,
                           long *list1);
    IPCError GetImageInfoEx(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info, long *rotation);
    IPCError GetImageInfo(DOCUMENT_SOURCE source, long index, IMAGE_DATA_INFO *info);
    IPCError GetHolderID(PREVIEW_DATA *preview, DOCUMENT_SOURCE source, unsigned long model, long option,
                         IPC_HolderId *holder);
    IPCError DoAutoLocation(MYRECT *rect);
    IPCError WriteBmpFile() { return IPC_SUCCESS; }

    static IPCError CheckHolderAndFilmSizeParam(IPC_HolderId holder, IPC_FilmSize size);
    static IPCError CheckHolderAndDocument(DOCUMENT_SOURCE source, IPC_HolderId holder);
    static uint16_t GetImgSize(unsigned long model, double widthInches, double heightInches);
    static long GetOptionType(const PREVIEW_DATA &preview);
    static uint16_t GetInitAreaClass(double w, double h);

    template <class Detector>
    IPCError ReflectiveCount(Detector &detect, ImgFilmType *pageType, long *count, long *list0, long *list1);

    CImgDetect *m_pDetect = nullptr;
    CFAR *m_pFar = nullptr;
    CImgDetect2 *m_pDetect2 = nullptr;
    long m_lImageCount = 0;
    long m_lList0Count = 0;
    long m_lList1Count = 0;
    long m_lOption = 0;
    DOCUMENT_SOURCE m_Source = DOCUMENT_SOURCE_REFLECTIVE;
    unsigned long m_dwModel = static_cast<unsigned long>(-1);
};

// The library's analysis object; null at load.
extern IPCClass *g_pIPCClass;

// The detection constants every reflective analysis starts from.
DETECT_DATA MakeDefaultDetectData(const PREVIEW_DATA &preview, long skewParam);

// Writes into path only within pathSize bytes.
short FindFileName(char *path, size_t pathSize, short start);
short UpsideDown(uint8_t *image, long bytesPerRow, long rows);

#endif
