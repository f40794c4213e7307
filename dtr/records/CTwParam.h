// CTwParam.h - the checks that refuse a malformed DTR_* request before any
// analysis runs. Predicates return true for an acceptable value; the
// CK_Param_* checks return 1 when the request is refused and 0 when it is
// accepted.
//
// Entry points: the Is* predicates, Get_BytePerPixel, Get_FilmSizeID and
// the CK_Param_* checks of class CTwParam.
#ifndef KV_DTR_RECORDS_CTWPARAM_H
#define KV_DTR_RECORDS_CTWPARAM_H

#include "TwkqRecords.h"

class KV_DTR_INTERNAL CTwParam {
public:
    static long Get_BytePerPixel(uint16_t dataType);

    bool IsResCapability(uint16_t cap) const;
    bool IsImageDataType(uint16_t type) const;
    bool IsImageDataType2(uint16_t type) const;
    bool IsLightPath(uint16_t path) const;
    bool IsMarginSizeID(int16_t id) const;
    bool IsFilmType(int16_t type, int16_t path) const;
    bool IsImageType(int16_t type, int16_t path) const;
    bool IsFilmSize1(uint16_t size, bool byDefault) const;
    bool IsFilmSize2(uint16_t size, bool byDefault) const;
    bool IsUnitType(uint16_t unit, int16_t path) const;
    bool IsLampType(uint16_t lamp, int16_t path) const;
    bool IsFilmHolderType(uint16_t holder, int16_t path, bool allowRecognise) const;

    bool Get_FilmSizeID(uint16_t *out, uint16_t holder, TWKQ_DETECTIMAGEINFO info) const;

    uint16_t CK_Param_DetectData(const TWKQ_DETECTIONDATA *data) const;
    uint16_t CK_Param_DetectData2(const TWKQ_DETECTIONDATA *data) const;
    uint16_t CK_Param_Resolution(long dpi, const long *list, unsigned long count) const;
    uint16_t CK_Param_ResList(uint16_t *cc, uint16_t cap, const void *out) const;
    uint16_t CK_Param_DetectRefData(const TWKQ_DETECTIMAGEINFO *rec, const long *list, unsigned long count) const;
    uint16_t CK_Param_DetectFilmData(const TWKQ_DETECTIMAGEINFO *rec, const long *list, unsigned long count) const;
    uint16_t CK_Param_ALData(TWKQ_AUTOLOCATE rec) const;
    uint16_t CK_ParamMarginData(TWKQ_CALCMARGIN rec) const;
    uint16_t CK_Param_DetectFrontSideData(TWKQ_LOCATIONDATA loc) const;
    uint16_t CK_Param_GetDocumentLocation(const TWKQ_DOCLOTATION *rec, const TWKQ_GAMMASTRUCT *gamma) const;
    uint16_t CK_Param_JudgeBlankPageSkip(const TWKQ_BLANKPAGE *rec) const;
    uint16_t CK_Param_PunchedHoleClearness(const TWKQ_HOLECLEARNESS *rec, const TWKQ_GAMMASTRUCT *gamma) const;
    uint16_t CK_Param_JudgeImageType(const TWKQ_JUDGEIMAGETYPE *rec) const;

private:
    uint16_t CheckImage(const TWKQ_DETECTIONDATA *data, bool pageTypes) const;
};

#endif
