#pragma once
// Internal: finding the face file for a font name through fontconfig.

#include <string>

enum class FamilyKind { Sans, Serif, Mono };

struct FaceChoice {
    std::string file;
    int index = 0;
    std::string family;
    bool bold = false;    // the face itself is bold
    bool italic = false;  // the face itself is italic or oblique
};

// The kind of a face name (already without directory and ".font"): the
// names pages and settings use, then fontconfig's family rules; Sans when
// nothing says otherwise.
FamilyKind FontFace_Kind(const std::string &name);

// The DejaVu face of that kind and style (any face of the kind when DejaVu is
// missing). False when fontconfig finds no face at all. Callers serialise.
bool FontFace_Find(FamilyKind kind, bool bold, bool italic, FaceChoice &out);

// Releases fontconfig's data at exit (after the last face lookup).
void FontFace_Finish();
