#pragma once
// The MimeType class (script class "MimeType"): it answers only name, as
// the number 1, and lists its four member names. Nothing makes an object
// of it (navigator.mimeTypes holds Plugin objects), so there is no getter
// of the class.
//
// Main task only.

[[nodiscard]] bool JSMimeType_CreateClass();
void JSMimeType_DeleteClass();
