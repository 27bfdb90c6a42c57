#pragma once
// Internal: the face choices of earlier runs, kept in a file so that a
// start-up that finds all it needs there never loads fontconfig's
// configuration (a few milliseconds of every start). An entry counts only
// while its face file is unchanged, and the whole file only while the
// fontconfig configuration and the font drawers are as they were when it
// was written; anything else sends the lookup to fontconfig again.
//
// The file is "trevane/font-faces" in $XDG_CACHE_HOME (else ~/.cache);
// $TREVANE_FONT_CACHE names another file, "" none. Callers serialise, as
// for FontFace_Find.

#include "platform/graphics/FontFace.h"

// The kept choice for a kind and style; false when there is none or it is
// out of date.
bool FontFaceCache_Find(FamilyKind kind, bool bold, bool italic, FaceChoice &out);

// Keeps a choice fontconfig made (the file is rewritten whole).
void FontFaceCache_Store(FamilyKind kind, bool bold, bool italic, const FaceChoice &choice);
