// The about library, "PROGDIR:Plugins/trevane_about.tlib": the about page's
// HTML and the logo pictures, reached by vector offsets -30 (about text,
// given the program's version), -36, -42, -48, -60, -66 (pictures: each
// returns the bytes and stores their length) and -54 (the ibeta text).
// Everything is constant, so any thread may call it.

#include <cstdio>

#include "platform/library/Library.h"
#include "plugins/about/AboutPictures.h"

namespace {

// about_text returns a pointer into this buffer, so the text holds until the same thread calls it
// again or ends. A caller that needs it longer has to copy it.
thread_local char g_aboutPage[1024];  // one per calling thread: no shared result buffer

extern "C" const char *about_text(const char *version)
{
    // The size bound cuts the page at 1023 characters plus the terminator, so a very long version
    // costs the end of the HTML but never writes past the buffer. A null version leaves the number
    // blank.
    std::snprintf(g_aboutPage, sizeof g_aboutPage,
                  "<HTML>\n<HEAD>\n<TITLE>About Trevane</TITLE>\n</HEAD>\n"
                  "<BODY BGCOLOR='White' TEXT='Black'>\n<CENTER>\n"
                  "<IMG SRC=\"about:zelmologo\" ALT=\"Trevane\">\n"
                  "<H1>Trevane</H1>\n<P>Version %s</P>\n"
                  "<P>A graphical web browser.</P>\n"
                  "<P><A HREF=\"about:memcache\">Memory cache</A> | <A HREF=\"about:cache\">Disk cache</A> | "
                  "<A HREF=\"about:dnscache\">Name cache</A> | <A HREF=\"about:sslcache\">SSL sessions</A></P>\n"
                  "</CENTER>\n</BODY>\n</HTML>\n",
                  version ? version : "");
    return g_aboutPage;
}

// Shared tail of the picture functions. It hands out the constant array itself, not a copy, so the
// caller must neither write to it nor free it.
const unsigned char *picture(const unsigned char *bytes, unsigned long size, ULONG *length)
{
    // A caller that does not want the length may pass null.
    if (length)
        *length = ULONG(size);
    return bytes;
}

extern "C" const unsigned char *zelmo_logo(ULONG *length)
{
    return picture(About_zelmologo_jpg, About_zelmologo_jpg_size, length);
}

extern "C" const unsigned char *png_logo(ULONG *length)
{
    return picture(About_pnglogo_gif, About_pnglogo_gif_size, length);
}

extern "C" const unsigned char *ssl_logo(ULONG *length)
{
    return picture(About_ssllogo_gif, About_ssllogo_gif_size, length);
}

extern "C" const char *ibeta_text()
{
    return "<HTML>\n<BODY BGCOLOR='White'>\n<H2>Trevane test build</H2>\n"
           "<P>Thank you for trying this build. Report faults with the steps that show them.</P>\n"
           "</BODY>\n</HTML>\n";
}

extern "C" const unsigned char *t3_logo(ULONG *length)
{
    return picture(About_t3logo_jpg, About_t3logo_jpg_size, length);
}

extern "C" const unsigned char *flash_logo(ULONG *length)
{
    return picture(About_flashlogo_jpg, About_flashlogo_jpg_size, length);
}

// The position is the interface: entry i answers offset -(30 + 6 * i), so ibeta_text at index 4 is
// reached at -54. Reordering would send callers to another function, and the casts hide the
// signatures, so the compiler would not notice.
const LibraryFunction g_vectors[] = {
    reinterpret_cast<LibraryFunction>(about_text), reinterpret_cast<LibraryFunction>(zelmo_logo),
    reinterpret_cast<LibraryFunction>(png_logo),   reinterpret_cast<LibraryFunction>(ssl_logo),
    reinterpret_cast<LibraryFunction>(ibeta_text), reinterpret_cast<LibraryFunction>(t3_logo),
    reinterpret_cast<LibraryFunction>(flash_logo),
};

// The entry count is computed from the array, so it follows when a vector is appended.
const LibraryTable g_table = {LIBRARY_ABI_VERSION, "trevane_about.tlib", 3, 0,
                              ULONG(sizeof g_vectors / sizeof g_vectors[0]), g_vectors};

}  // namespace

// C linkage and default visibility keep this name plain and exported, so it can be looked up by
// name.
extern "C" __attribute__((visibility("default"))) const LibraryTable *TrevaneLibrary_Init(void)
{
    return &g_table;
}
