// FilmDetect.h - a transparency-unit preview through libkvdtr2's IPC_*
// exports as a frontend asks for film frames: initialise the analysis with
// the film source, holder, frame size and film kind, count the frames,
// read each frame of both result lists, close. The functions are looked up
// in libkvdtr2 itself (the program is linked as kvdip is, so libkvdtr's
// copies come first in the global scope).
//
// Entry point: detect_film_frames.
#ifndef KV_TESTS_FILM_DETECT_H
#define KV_TESTS_FILM_DETECT_H

#include <string>
#include <vector>

#include "AnalysisRecords.h"
#include "FilmKit.h"

struct FoundFilmFrame {
    long list;      // 0 negatives, 1 positives and mounted slides
    LOCATION_DATA location;
    long colour;    // the frame's colour flag
    long rotation;  // degrees the frame is to be turned
};

struct FilmDetection {
    IPCError error = IPC_SUCCESS;  // the first failing call's answer (DTR_Initialize: its condition code)
    std::string failedCall;        // its name; empty when every call succeeded
    short filmKind = -1;           // the kind the analysis worked with
    long list0 = 0, list1 = 0;
    std::vector<FoundFilmFrame> frames;  // list 0 first, then list 1
};

// filmKind: -1 to have it recognised, else the FilmKind the frames are
// searched for (whatever kind IPC_Initialize recognises).
FilmDetection detect_film_frames(FilmPreview &preview, DOCUMENT_SOURCE source, IPC_HolderId holder,
                                 IPC_FilmSize filmSize, short filmKind, unsigned long model);

#endif
