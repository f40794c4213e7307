// MarginTables.h - default document margins: the built-in rows per document
// kind, the hardware-data table each (document, scan unit) pair reads, and
// the margin-size row lookup.
//
// Entry points: GetSizeID, GetBuiltInMarginRow, GetHrdMarginTableIndex,
// GetMarginSize and GetMarginParameter (variant functions: libkvdtr2 links
// the forms that read the loaded hardware data, libkvdtr its per-model
// built-in forms).
#ifndef KV_ANALYSIS_INTERFACE_MARGIN_TABLES_H
#define KV_ANALYSIS_INTERFACE_MARGIN_TABLES_H

#include "AnalysisRecords.h"

// Row 0, 1 or 2 of a margin table for a margin size id; unknown ids give 0.
long GetSizeID(long sizeId);

// The built-in row; zero margins for a document id outside 0 to 8 or a row
// outside 0 to 2.
MYMARGINRECT GetBuiltInMarginRow(long docId, long row, long scanUnit);

// Which of the nine hardware-data margin tables serves the pair; -1 when
// the document id has none.
long GetHrdMarginTableIndex(long docId, long scanUnit);

MYMARGINRECT GetMarginParameter(long docId, long row, long scanUnit, short, short, short, short);

// IPC_GetMarginSize's work: 5 with a null output, else 0.
IPCError GetMarginSize(unsigned long model, long scanUnit, long docId, long sizeId, MYMARGINRECT *out);

#endif
