#pragma once
// The name of the system the program runs on, for identification texts (the
// User-Agent, the script's navigator object) and for choosing the image
// decoder built for this machine.
//
// Threads: any task. The names are found once, on the first call of any of
// these; the texts are static and never change afterwards.

#include "platform/base/Types.h"

// Finds the names (start-up calls it; the getters also find them when
// nothing did yet).
void System_DetectOS();

// The operating system's name as the kernel gives it ("Linux").
[[nodiscard]] CONST_STRPTR System_OSName();

// The machine's processor architecture ("x86_64", "aarch64").
[[nodiscard]] CONST_STRPTR System_MachineName();

// The processor text of identification strings: the machine name and
// " native" ("x86_64 native").
[[nodiscard]] CONST_STRPTR System_ProcessorText();
