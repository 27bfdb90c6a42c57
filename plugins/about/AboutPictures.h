/*
 * Pairs each picture array with a size variable, because sizeof cannot measure an array of unknown
 * length here. A new picture needs both declarations.
 */
#pragma once
// The picture bytes of the about library (AboutPictures.cpp).

extern const unsigned char About_zelmologo_jpg[];
extern const unsigned long About_zelmologo_jpg_size;
extern const unsigned char About_pnglogo_gif[];
extern const unsigned long About_pnglogo_gif_size;
extern const unsigned char About_ssllogo_gif[];
extern const unsigned long About_ssllogo_gif_size;
extern const unsigned char About_t3logo_jpg[];
extern const unsigned long About_t3logo_jpg_size;
extern const unsigned char About_flashlogo_jpg[];
extern const unsigned long About_flashlogo_jpg_size;
