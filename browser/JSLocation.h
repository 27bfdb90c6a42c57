#pragma once
// JSLocationClass (script class "Location"): the location object of a
// browser window or frame (MA_JsLocation_Window at creation). It reads the
// window's URL and its parts; assigning it or its href, and replace and
// reload, navigate the window through the method queue, so the window
// acts once the running script has returned to the main loop. Each queued
// load carries its own copy of the URL.
//
// Reading the parts from a window of another origin is refused with a
// script error; navigating it is allowed.
//
// Main task only.

#include "platform/intuition/IClass.h"

[[nodiscard]] bool JSLocation_CreateClass();
void JSLocation_DeleteClass();
[[nodiscard]] IClass *JSLocation_GetClass();

/// Queues the window's load of url (joined with its URL); history: add an
/// entry (assignments and href) or not (replace).
void JSLocation_Go(Object *window, const char *url, bool history);
