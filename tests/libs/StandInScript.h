// StandInScript.h - what the scripted stand-in first-generation library
// answers from its analysis entry points, and what it saw of the calls.
#ifndef KV_TESTS_LIBS_STANDIN_SCRIPT_H
#define KV_TESTS_LIBS_STANDIN_SCRIPT_H

#include "IpcExports.h"

struct StandInScript {
    // Answers.
    IPCError holderResult;
    IPC_HolderId holderFound;
    IPCError initResult;
    short initFilmType;  // written back through the film-type pointer
    IPCError countResult;
    long count, list0, list1;
    ImgFilmType pageType;
    IPCError infoResult;
    LOCATION_DATA location;
    int32_t kind;
    long rotation;
    // What was seen.
    int holderCalls, initCalls, countCalls, infoCalls, closeCalls;
    DOCUMENT_SOURCE initSource;
    IPC_HolderId initHolder;
    IPC_FilmSize initFilmSize;
    long initOption;
    short countFilmType;
    uint8_t firstPixelAtCount[3];
    DOCUMENT_SOURCE infoSource;
    long infoIndices[8];
};

extern "C" StandInScript *StandIn_Script();
// Back to what the stand-in answers when loaded: success, no calls seen, an
// empty script.
extern "C" void StandIn_Reset();

#endif
