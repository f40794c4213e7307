// ClassicPending.cpp - the members of the classic frame path that the gap,
// strip and 120-film stages call and that are not built on this branch yet:
// the projection lists of a strip.
//
// Entry points: CFAR::MakeProjectionListFilm, CFAR::MakeProjectionListMonoNega,
// CFAR::MakeProjectionListLocate.
//
// NOT BUILT YET: the list builders add nothing (the lists stay as the caller
// cleared them), so the gap steps see no column of any list as a gap. This
// file goes when the projection lists are built.

#include "CFAR.h"

void CFAR::MakeProjectionListFilm(long, long, long, long **, unsigned char *) {}
void CFAR::MakeProjectionListMonoNega(long, long, long, long **, unsigned char *) {}
void CFAR::MakeProjectionListLocate(long, long *, long, long, long, long) {}
