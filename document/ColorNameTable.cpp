// The colour names as hashes (Color_HashName), in ascending order for a binary
// search, with their colours in the same order. Made from the X Window System
// colour database, with the HTML 4.01 values of gray, green, maroon and purple,
// eight further HTML names and short forms of 22 multi-word names.
#include "document/ColorNameTable.h"

const ULONG ColorNameTable_Hashes[COLORNAMETABLE_ROWS] = {
    0x00089503, 0x00096243, 0x00098ACB, 0x01C5EEF9, 0x02409B04, 0x02409B05, 0x02409B06, 0x02409B07,
    0x02491AF8, 0x024EA280, 0x02559B0B, 0x026C8C5E, 0x026CC7C3, 0x026CC8E7, 0x0289BDBF, 0x0294F90E,
    0x02A12A5C, 0x02A17C72, 0x02A1BCE6, 0x02AD054C, 0x02AD054D, 0x02AD054E, 0x02AD054F, 0x02B3B3A7,
    0x02B51FED, 0x02B89414, 0x02B89415, 0x02B89416, 0x02B89417, 0x02B8E3DE, 0x0306BD8C, 0x039137EE,
    0x039137EF, 0x039137F0, 0x039137F1, 0x04BA1E9B, 0x05A8442B, 0x05A8442C, 0x05A8442D, 0x05A8442E,
    0x0605C70C, 0x09E642F8, 0x0C80CD1A, 0x0C80CD1B, 0x0C80CD1C, 0x0C80CD1D, 0x0E993420, 0x0E993421,
    0x0E993422, 0x0E993423, 0x0F2507A6, 0x0F2507A7, 0x0F2507A8, 0x0F2507A9, 0x10EA92F1, 0x10EA92F2,
    0x10EA92F3, 0x10EA92F4, 0x11097EA4, 0x136EFC26, 0x136EFC27, 0x136EFC28, 0x136EFC29, 0x14850E60,
    0x14D39B7C, 0x1B898A55, 0x1B899F23, 0x1BA30945, 0x1BA30946, 0x1BA30947, 0x1BA30948, 0x1BDE1805,
    0x1DFFEAA8, 0x1DFFEAA9, 0x1DFFEAAA, 0x1DFFEAAB, 0x1F8CB371, 0x20587969, 0x206BC866, 0x206BC867,
    0x206BC868, 0x206BC869, 0x21D14B23, 0x229C028A, 0x229C028B, 0x229C028C, 0x229C028D, 0x22ACAC5D,
    0x22ACAC5E, 0x22ACAC5F, 0x22ACAC60, 0x22F07BD8, 0x22F07BD9, 0x22F07BDA, 0x22F07BDB, 0x23BA72C7,
    0x251CAEA0, 0x26C865CD, 0x270CE2CC, 0x27B52212, 0x27C7634B, 0x28AB064A, 0x2ADD6288, 0x2ADD6289,
    0x2ADD628A, 0x2ADD628B, 0x2E36055D, 0x2E510042, 0x2EF8C3D2, 0x302ABAF0, 0x302ABAF1, 0x302ABAF2,
    0x302ABAF3, 0x30B90D65, 0x3101D185, 0x32808826, 0x33229B63, 0x3448CB06, 0x34542DE3, 0x349299F2,
    0x352EB2D1, 0x3564DA0E, 0x3564DA0F, 0x3564DA10, 0x3564DA11, 0x360C229E, 0x363653D5, 0x373CCDDE,
    0x39A2619D, 0x39A2619E, 0x39A2619F, 0x39A261A0, 0x3A8ABF6A, 0x3BC9A7A1, 0x3BF3563B, 0x3F63B64D,
    0x400822B9, 0x41223FBA, 0x41223FBB, 0x41223FBC, 0x41223FBD, 0x414708A6, 0x4251E6F2, 0x4251E6F3,
    0x4251E6F4, 0x4251E6F5, 0x42CAB519, 0x42CAB51A, 0x42CAB51B, 0x42CAB51C, 0x42D48277, 0x436B6E0C,
    0x45A95D1F, 0x47D494D0, 0x47E651AA, 0x4AAF4210, 0x4AAF4211, 0x4AAF4212, 0x4AAF4213, 0x4B01F991,
    0x4B01F992, 0x4B01F993, 0x4B01F994, 0x4CC4DBA1, 0x4CFED934, 0x4CFED935, 0x4CFED936, 0x4CFED937,
    0x4EC764CE, 0x50B03A3B, 0x52A6B753, 0x52A6B754, 0x52A6B755, 0x52A6B756, 0x52DB3DC8, 0x539AE779,
    0x5639F1DC, 0x56EE0A44, 0x56F96D21, 0x57BE5241, 0x57BE5242, 0x57BE5243, 0x57BE5244, 0x57EA8E73,
    0x588E6E0C, 0x588E6E0D, 0x588E6E0E, 0x588E6E0F, 0x596E6D62, 0x596E6D63, 0x596E6D64, 0x596E6D65,
    0x5D3ACF6D, 0x5D3ACF6E, 0x5D3ACF6F, 0x5D3ACF70, 0x5E2144A5, 0x62A21F93, 0x62A21F94, 0x62A21F95,
    0x62A21F96, 0x633700E7, 0x640AC5CC, 0x64EFD713, 0x64EFD714, 0x64EFD715, 0x64EFD716, 0x66714D98,
    0x66E38E53, 0x67C6DA69, 0x67F6A635, 0x685169DD, 0x6975DF3F, 0x6975DF40, 0x6975DF41, 0x6975DF42,
    0x6AD6C553, 0x6AD6C70A, 0x6BFB55E1, 0x6C9C87E0, 0x6D9AC541, 0x6E5213AC, 0x717F0D5C, 0x71D0A870,
    0x758CB5C4, 0x75D13832, 0x76DBBEEF, 0x76DBBEF0, 0x76DBBEF1, 0x76DBBEF2, 0x78A367E2, 0x78A367E3,
    0x78A367E4, 0x78A367E5, 0x79D39AD3, 0x79D39AD4, 0x79D39AD5, 0x79D39AD6, 0x7A6A605C, 0x7A6A605D,
    0x7A6A605E, 0x7A6A605F, 0x7A6A6060, 0x7A6A6061, 0x7A6A6062, 0x7A6A6063, 0x7A6A6064, 0x7A6A6065,
    0x7A6A60A5, 0x7A6A60A6, 0x7A6A60A7, 0x7A6A60A8, 0x7A6A60A9, 0x7A6A60AA, 0x7A6A60AB, 0x7A6A60AC,
    0x7A6A60AD, 0x7A6A60AE, 0x7A6A60EE, 0x7A6A60EF, 0x7A6A60F0, 0x7A6A60F1, 0x7A6A60F2, 0x7A6A60F3,
    0x7A6A60F4, 0x7A6A60F5, 0x7A6A60F6, 0x7A6A60F7, 0x7A6A6137, 0x7A6A6138, 0x7A6A6139, 0x7A6A613A,
    0x7A6A613B, 0x7A6A613C, 0x7A6A613D, 0x7A6A613E, 0x7A6A613F, 0x7A6A6140, 0x7A6A6180, 0x7A6A6181,
    0x7A6A6182, 0x7A6A6183, 0x7A6A6184, 0x7A6A6185, 0x7A6A6186, 0x7A6A6187, 0x7A6A6188, 0x7A6A6189,
    0x7A6A61C9, 0x7A6A61CA, 0x7A6A61CB, 0x7A6A61CC, 0x7A6A61CD, 0x7A6A61CE, 0x7A6A61CF, 0x7A6A61D0,
    0x7A6A61D1, 0x7A6A61D2, 0x7A6A6212, 0x7A6A6213, 0x7A6A6214, 0x7A6A6215, 0x7A6A6216, 0x7A6A6217,
    0x7A6A6218, 0x7A6A6219, 0x7A6A621A, 0x7A6A621B, 0x7A6A625B, 0x7A6A625C, 0x7A6A625D, 0x7A6A625E,
    0x7A6A625F, 0x7A6A6260, 0x7A6A6261, 0x7A6A6262, 0x7A6A6263, 0x7A6A6264, 0x7A6A62A4, 0x7A6A62A5,
    0x7A6A62A6, 0x7A6A62A7, 0x7A6A62A8, 0x7A6A62A9, 0x7A6A62AA, 0x7A6A62AB, 0x7A6A62AC, 0x7A6A62AD,
    0x7A808FD2, 0x7A808FD3, 0x7A808FD4, 0x7A808FD5, 0x7A821EC0, 0x7A821EC1, 0x7A821EC2, 0x7A821EC3,
    0x7A821EC4, 0x7A821EC5, 0x7A821EC6, 0x7A821EC7, 0x7A821EC8, 0x7A821EC9, 0x7A821F09, 0x7A821F0A,
    0x7A821F0B, 0x7A821F0C, 0x7A821F0D, 0x7A821F0E, 0x7A821F0F, 0x7A821F10, 0x7A821F11, 0x7A821F12,
    0x7A821F52, 0x7A821F53, 0x7A821F54, 0x7A821F55, 0x7A821F56, 0x7A821F57, 0x7A821F58, 0x7A821F59,
    0x7A821F5A, 0x7A821F5B, 0x7A821F9B, 0x7A821F9C, 0x7A821F9D, 0x7A821F9E, 0x7A821F9F, 0x7A821FA0,
    0x7A821FA1, 0x7A821FA2, 0x7A821FA3, 0x7A821FA4, 0x7A821FE4, 0x7A821FE5, 0x7A821FE6, 0x7A821FE7,
    0x7A821FE8, 0x7A821FE9, 0x7A821FEA, 0x7A821FEB, 0x7A821FEC, 0x7A821FED, 0x7A82202D, 0x7A82202E,
    0x7A82202F, 0x7A822030, 0x7A822031, 0x7A822032, 0x7A822033, 0x7A822034, 0x7A822035, 0x7A822036,
    0x7A822076, 0x7A822077, 0x7A822078, 0x7A822079, 0x7A82207A, 0x7A82207B, 0x7A82207C, 0x7A82207D,
    0x7A82207E, 0x7A82207F, 0x7A8220BF, 0x7A8220C0, 0x7A8220C1, 0x7A8220C2, 0x7A8220C3, 0x7A8220C4,
    0x7A8220C5, 0x7A8220C6, 0x7A8220C7, 0x7A8220C8, 0x7A822108, 0x7A822109, 0x7A82210A, 0x7A82210B,
    0x7A82210C, 0x7A82210D, 0x7A82210E, 0x7A82210F, 0x7A822110, 0x7A822111, 0x7AFA413E, 0x7AFA413F,
    0x7AFA4140, 0x7AFA4141, 0x8048F821, 0x80E84FBE, 0x81712532, 0x81712533, 0x81712534, 0x81712535,
    0x81C1C39B, 0x81DFE8DE, 0x822A14BF, 0x840A5E20, 0x85252E47, 0x854F23D5, 0x8556782A, 0x8653C2F5,
    0x87772F3A, 0x87772F3B, 0x87772F3C, 0x87772F3D, 0x89A14405, 0x8D305DA8, 0x8D58D0C4, 0x8EEE3C81,
    0x90CEEE60, 0x90D5E6EB, 0x90ED13A3, 0x90ED14C7, 0x9121C852, 0x932B1B0A, 0x94DE4F6C, 0x94DE4F6D,
    0x94DE4F6E, 0x94DE4F6F, 0x952DCBD1, 0x952DCBD2, 0x952DCBD3, 0x952DCBD4, 0x959E6AB9, 0x959E6ABA,
    0x959E6ABB, 0x959E6ABC, 0x9740586A, 0x9850334D, 0x9850334E, 0x9850334F, 0x98503350, 0x98A90673,
    0x98A90674, 0x98A90675, 0x98A90676, 0x98C4CB4B, 0x98C4CB4C, 0x98C4CB4D, 0x98C4CB4E, 0x9A73C04E,
    0x9D417787, 0x9D417788, 0x9D417789, 0x9D41778A, 0x9FE53CB3, 0xA0849E39, 0xA0849E3A, 0xA0849E3B,
    0xA0849E3C, 0xA307CB00, 0xA307CB01, 0xA307CB02, 0xA307CB03, 0xA3A035EE, 0xA62BC3C6, 0xA6BA09E6,
    0xA70E2257, 0xA841D07C, 0xA86AB605, 0xA86C56B1, 0xA86C56B2, 0xA86C56B3, 0xA86C56B4, 0xA88F7CC0,
    0xA8AF610F, 0xA8AF6110, 0xA8AF6111, 0xA8AF6112, 0xA8F90233, 0xA9DAFC21, 0xAA2F38C1, 0xAA42A42C,
    0xAA693654, 0xAA693655, 0xAA693656, 0xAA693657, 0xAAAF0D30, 0xABEAC2E1, 0xABEAC2E2, 0xABEAC2E3,
    0xABEAC2E4, 0xB04D6962, 0xB04D6963, 0xB04D6964, 0xB04D6965, 0xB0CABCCD, 0xB0F406FF, 0xB0F40700,
    0xB0F40701, 0xB0F40702, 0xB104F6CB, 0xB104F6CC, 0xB104F6CD, 0xB104F6CE, 0xB104F6CF, 0xB104F6D0,
    0xB104F6D1, 0xB104F6D2, 0xB104F6D3, 0xB104F6D4, 0xB1054499, 0xB1054A0F, 0xB1054A10, 0xB1054A11,
    0xB1054A12, 0xB1054A13, 0xB1054A14, 0xB1054A15, 0xB1054A16, 0xB1054A17, 0xB1054A18, 0xB190956B,
    0xB190956C, 0xB190956D, 0xB190956E, 0xB193A272, 0xB4807C29, 0xB6CDDB8D, 0xB78EE190, 0xB8C571A9,
    0xB8E396EC, 0xB8E39810, 0xB94730B6, 0xBA4EA08D, 0xBBF3123C, 0xBCABFFB9, 0xBD025032, 0xBE6C941F,
    0xBF09E992, 0xC00C7CB3, 0xC00C7CB4, 0xC00C7CB5, 0xC00C7CB6, 0xC01EDDC7, 0xC01EDDC8, 0xC01EDDC9,
    0xC01EDDCA, 0xC056B47F, 0xC056B480, 0xC056B481, 0xC056B482, 0xC1EF40FA, 0xC1EF40FB, 0xC1EF40FC,
    0xC1EF40FD, 0xC2028C43, 0xC23EBD5F, 0xC23EBD60, 0xC23EBD61, 0xC23EBD62, 0xC53E3AD0, 0xC53E3AD1,
    0xC53E3AD2, 0xC53E3AD3, 0xC9E0ED95, 0xC9E0ED96, 0xC9E0ED97, 0xC9E0ED98, 0xC9E123F1, 0xC9E125BF,
    0xCBDF1191, 0xCBDF6A31, 0xCD201E9A, 0xCD201E9B, 0xCD201E9C, 0xCD201E9D, 0xD02C1B99, 0xD1D52955,
    0xD2A918E9, 0xD2A918EA, 0xD2A918EB, 0xD2A918EC, 0xD5C8C96E, 0xD5C8C96F, 0xD5C8C970, 0xD5C8C971,
    0xD6657C6F, 0xD78E5DE4, 0xD7F7A648, 0xD9DA0FA2, 0xD9E1082D, 0xD9F11991, 0xD9F11992, 0xD9F11993,
    0xD9F11994, 0xD9F834E5, 0xD9F83609, 0xDA27F4F5, 0xDAA655A9, 0xDE250503, 0xE3380C75, 0xE4C7B0D8,
    0xE4C7B0D9, 0xE4C7B0DA, 0xE4C7B0DB, 0xE8461639, 0xE8557A6C, 0xE8C1E4E7, 0xE8C1E4E8, 0xE8C1E4E9,
    0xE8C1E4EA, 0xE985298C, 0xEC0115EC, 0xEC0115ED, 0xEC0115EE, 0xEC0115EF, 0xEF0D8D9F, 0xEF1AC4F0,
    0xEF7FAD05, 0xEF7FAE29, 0xF057568D, 0xF057568E, 0xF057568F, 0xF0575690, 0xF254D99E, 0xF254D99F,
    0xF254D9A0, 0xF254D9A1, 0xF3E85C65, 0xF5DBA874, 0xF65325DD, 0xF65325DE, 0xF65325DF, 0xF65325E0,
    0xF89D096F, 0xF8A2BF11, 0xF8A2BF12, 0xF8A2BF13, 0xF8A2BF14, 0xF8DA904C, 0xF984BF1E, 0xF984BF1F,
    0xF984BF20, 0xF984BF21, 0xFB4650AF, 0xFE2D82A5,
};

// Red, green and blue of each row; the name is in the comment.
const UBYTE ColorNameTable_RGB[COLORNAMETABLE_ROWS * 3] = {
    255, 105, 180,  // hot
    255, 0, 0,  // red
    210, 180, 140,  // tan
    255, 228, 196,  // bisque
    154, 255, 154,  // palegreen1
    144, 238, 144,  // palegreen2
    124, 205, 124,  // palegreen3
    84, 139, 84,  // palegreen4
    0, 255, 255,  // aqua
    0, 0, 255,  // blue
    0, 255, 255,  // cyan
    255, 215, 0,  // gold
    128, 128, 128,  // gray
    190, 190, 190,  // grey
    0, 255, 0,  // lime
    0, 0, 128,  // navy
    205, 133, 63,  // peru
    255, 192, 203,  // pink
    221, 160, 221,  // plum
    255, 0, 0,  // red1
    238, 0, 0,  // red2
    205, 0, 0,  // red3
    139, 0, 0,  // red4
    255, 250, 250,  // snow
    30, 144, 255,  // dodger
    255, 165, 79,  // tan1
    238, 154, 73,  // tan2
    205, 133, 63,  // tan3
    139, 90, 43,  // tan4
    0, 128, 128,  // teal
    34, 139, 34,  // forestgreen
    202, 225, 255,  // lightsteelblue1
    188, 210, 238,  // lightsteelblue2
    162, 181, 205,  // lightsteelblue3
    110, 123, 139,  // lightsteelblue4
    220, 20, 60,  // crimson
    255, 160, 122,  // lightsalmon1
    238, 149, 114,  // lightsalmon2
    205, 129, 98,  // lightsalmon3
    139, 87, 66,  // lightsalmon4
    233, 150, 122,  // darksalmon
    255, 250, 205,  // lemonchiffon
    255, 245, 238,  // seashell1
    238, 229, 222,  // seashell2
    205, 197, 191,  // seashell3
    139, 134, 130,  // seashell4
    255, 240, 245,  // lavenderblush1
    238, 224, 229,  // lavenderblush2
    205, 193, 197,  // lavenderblush3
    139, 131, 134,  // lavenderblush4
    255, 0, 255,  // magenta1
    238, 0, 238,  // magenta2
    205, 0, 205,  // magenta3
    139, 0, 139,  // magenta4
    255, 64, 64,  // brown1
    238, 59, 59,  // brown2
    205, 51, 51,  // brown3
    139, 35, 35,  // brown4
    199, 21, 133,  // mediumviolet
    255, 193, 193,  // rosybrown1
    238, 180, 180,  // rosybrown2
    205, 155, 155,  // rosybrown3
    139, 105, 105,  // rosybrown4
    107, 142, 35,  // olivedrab
    255, 255, 0,  // yellow
    139, 0, 0,  // darkred
    143, 188, 143,  // darksea
    193, 255, 193,  // darkseagreen1
    180, 238, 180,  // darkseagreen2
    155, 205, 155,  // darkseagreen3
    105, 139, 105,  // darkseagreen4
    0, 191, 255,  // deepskyblue
    135, 206, 255,  // skyblue1
    126, 192, 238,  // skyblue2
    108, 166, 205,  // skyblue3
    74, 112, 139,  // skyblue4
    255, 250, 240,  // floralwhite
    230, 230, 250,  // lavender
    30, 144, 255,  // dodgerblue1
    28, 134, 238,  // dodgerblue2
    24, 116, 205,  // dodgerblue3
    16, 78, 139,  // dodgerblue4
    255, 0, 255,  // fuchsia
    255, 231, 186,  // wheat1
    238, 216, 174,  // wheat2
    205, 186, 150,  // wheat3
    139, 126, 102,  // wheat4
    0, 255, 127,  // springgreen1
    0, 238, 118,  // springgreen2
    0, 205, 102,  // springgreen3
    0, 139, 69,  // springgreen4
    255, 228, 225,  // mistyrose1
    238, 213, 210,  // mistyrose2
    205, 183, 181,  // mistyrose3
    139, 125, 123,  // mistyrose4
    65, 105, 225,  // royalblue
    219, 112, 147,  // palevioletred
    255, 0, 255,  // magenta
    0, 255, 127,  // springgreen
    46, 139, 87,  // seagreen
    0, 100, 0,  // darkgreen
    250, 128, 114,  // salmon
    176, 226, 255,  // lightskyblue1
    164, 211, 238,  // lightskyblue2
    141, 182, 205,  // lightskyblue3
    96, 123, 139,  // lightskyblue4
    102, 205, 170,  // mediumaquamarine
    189, 183, 107,  // darkkhaki
    85, 107, 47,  // darkolivegreen
    72, 118, 255,  // royalblue1
    67, 110, 238,  // royalblue2
    58, 95, 205,  // royalblue3
    39, 64, 139,  // royalblue4
    219, 112, 147,  // paleviolet
    216, 191, 216,  // thistle
    240, 248, 255,  // aliceblue
    175, 238, 238,  // paleturquoise
    255, 140, 0,  // darkorange
    153, 50, 204,  // darkorchid
    32, 178, 170,  // lightseagreen
    85, 107, 47,  // darkolive
    99, 184, 255,  // steelblue1
    92, 172, 238,  // steelblue2
    79, 148, 205,  // steelblue3
    54, 100, 139,  // steelblue4
    160, 82, 45,  // sienna
    192, 192, 192,  // silver
    205, 92, 92,  // indianred
    255, 52, 179,  // maroon1
    238, 48, 167,  // maroon2
    205, 41, 144,  // maroon3
    139, 28, 98,  // maroon4
    210, 105, 30,  // chocolate
    255, 245, 238,  // seashell
    72, 61, 139,  // darkslate
    188, 143, 143,  // rosybrown
    147, 112, 219,  // mediumpurple
    152, 245, 255,  // cadetblue1
    142, 229, 238,  // cadetblue2
    122, 197, 205,  // cadetblue3
    83, 134, 139,  // cadetblue4
    127, 255, 0,  // chartreuse
    171, 130, 255,  // mediumpurple1
    159, 121, 238,  // mediumpurple2
    137, 104, 205,  // mediumpurple3
    93, 71, 139,  // mediumpurple4
    255, 20, 147,  // deeppink1
    238, 18, 137,  // deeppink2
    205, 16, 118,  // deeppink3
    139, 10, 80,  // deeppink4
    255, 240, 245,  // lavenderblush
    128, 0, 0,  // maroon
    139, 0, 139,  // darkmagenta
    238, 232, 170,  // palegoldenrod
    60, 179, 113,  // mediumsea
    255, 69, 0,  // orangered1
    238, 64, 0,  // orangered2
    205, 55, 0,  // orangered3
    139, 37, 0,  // orangered4
    191, 239, 255,  // lightblue1
    178, 223, 238,  // lightblue2
    154, 192, 205,  // lightblue3
    104, 131, 139,  // lightblue4
    240, 128, 128,  // lightcoral
    224, 255, 255,  // lightcyan1
    209, 238, 238,  // lightcyan2
    180, 205, 205,  // lightcyan3
    122, 139, 139,  // lightcyan4
    238, 221, 130,  // lightgoldenrod
    152, 251, 152,  // palegreen
    84, 255, 159,  // seagreen1
    78, 238, 148,  // seagreen2
    67, 205, 128,  // seagreen3
    46, 139, 87,  // seagreen4
    255, 222, 173,  // navajowhite
    144, 238, 144,  // lightgreen
    255, 239, 213,  // papayawhip
    255, 165, 0,  // orange
    218, 112, 214,  // orchid
    255, 246, 143,  // khaki1
    238, 230, 133,  // khaki2
    205, 198, 115,  // khaki3
    139, 134, 78,  // khaki4
    0, 206, 209,  // darkturquoise
    240, 255, 240,  // honeydew1
    224, 238, 224,  // honeydew2
    193, 205, 193,  // honeydew3
    131, 139, 131,  // honeydew4
    255, 48, 48,  // firebrick1
    238, 44, 44,  // firebrick2
    205, 38, 38,  // firebrick3
    139, 26, 26,  // firebrick4
    255, 255, 224,  // lightyellow1
    238, 238, 209,  // lightyellow2
    205, 205, 180,  // lightyellow3
    139, 139, 122,  // lightyellow4
    0, 250, 154,  // mediumspringgreen
    255, 174, 185,  // lightpink1
    238, 162, 173,  // lightpink2
    205, 140, 149,  // lightpink3
    139, 95, 101,  // lightpink4
    255, 69, 0,  // orangered
    119, 136, 153,  // lightslategray
    202, 255, 112,  // darkolivegreen1
    188, 238, 104,  // darkolivegreen2
    162, 205, 90,  // darkolivegreen3
    110, 139, 61,  // darkolivegreen4
    245, 245, 245,  // whitesmoke
    60, 179, 113,  // mediumseagreen
    132, 112, 255,  // lightslate
    176, 196, 222,  // lightsteel
    255, 228, 181,  // moccasin
    255, 130, 71,  // sienna1
    238, 121, 66,  // sienna2
    205, 104, 57,  // sienna3
    139, 71, 38,  // sienna4
    205, 92, 92,  // indian
    75, 0, 130,  // indigo
    176, 224, 230,  // powderblue
    184, 134, 11,  // darkgoldenrod
    95, 158, 160,  // cadetblue
    220, 220, 220,  // gainsboro
    255, 255, 224,  // lightyellow
    50, 205, 50,  // limegreen
    25, 25, 112,  // midnightblue
    255, 218, 185,  // peachpuff
    255, 236, 139,  // lightgoldenrod1
    238, 220, 130,  // lightgoldenrod2
    205, 190, 112,  // lightgoldenrod3
    139, 129, 76,  // lightgoldenrod4
    255, 255, 240,  // ivory1
    238, 238, 224,  // ivory2
    205, 205, 193,  // ivory3
    139, 139, 131,  // ivory4
    224, 102, 255,  // mediumorchid1
    209, 95, 238,  // mediumorchid2
    180, 82, 205,  // mediumorchid3
    122, 55, 139,  // mediumorchid4
    26, 26, 26,  // gray10
    28, 28, 28,  // gray11
    31, 31, 31,  // gray12
    33, 33, 33,  // gray13
    36, 36, 36,  // gray14
    38, 38, 38,  // gray15
    41, 41, 41,  // gray16
    43, 43, 43,  // gray17
    46, 46, 46,  // gray18
    48, 48, 48,  // gray19
    51, 51, 51,  // gray20
    54, 54, 54,  // gray21
    56, 56, 56,  // gray22
    59, 59, 59,  // gray23
    61, 61, 61,  // gray24
    64, 64, 64,  // gray25
    66, 66, 66,  // gray26
    69, 69, 69,  // gray27
    71, 71, 71,  // gray28
    74, 74, 74,  // gray29
    77, 77, 77,  // gray30
    79, 79, 79,  // gray31
    82, 82, 82,  // gray32
    84, 84, 84,  // gray33
    87, 87, 87,  // gray34
    89, 89, 89,  // gray35
    92, 92, 92,  // gray36
    94, 94, 94,  // gray37
    97, 97, 97,  // gray38
    99, 99, 99,  // gray39
    102, 102, 102,  // gray40
    105, 105, 105,  // gray41
    107, 107, 107,  // gray42
    110, 110, 110,  // gray43
    112, 112, 112,  // gray44
    115, 115, 115,  // gray45
    117, 117, 117,  // gray46
    120, 120, 120,  // gray47
    122, 122, 122,  // gray48
    125, 125, 125,  // gray49
    127, 127, 127,  // gray50
    130, 130, 130,  // gray51
    133, 133, 133,  // gray52
    135, 135, 135,  // gray53
    138, 138, 138,  // gray54
    140, 140, 140,  // gray55
    143, 143, 143,  // gray56
    145, 145, 145,  // gray57
    148, 148, 148,  // gray58
    150, 150, 150,  // gray59
    153, 153, 153,  // gray60
    156, 156, 156,  // gray61
    158, 158, 158,  // gray62
    161, 161, 161,  // gray63
    163, 163, 163,  // gray64
    166, 166, 166,  // gray65
    168, 168, 168,  // gray66
    171, 171, 171,  // gray67
    173, 173, 173,  // gray68
    176, 176, 176,  // gray69
    179, 179, 179,  // gray70
    181, 181, 181,  // gray71
    184, 184, 184,  // gray72
    186, 186, 186,  // gray73
    189, 189, 189,  // gray74
    191, 191, 191,  // gray75
    194, 194, 194,  // gray76
    196, 196, 196,  // gray77
    199, 199, 199,  // gray78
    201, 201, 201,  // gray79
    204, 204, 204,  // gray80
    207, 207, 207,  // gray81
    209, 209, 209,  // gray82
    212, 212, 212,  // gray83
    214, 214, 214,  // gray84
    217, 217, 217,  // gray85
    219, 219, 219,  // gray86
    222, 222, 222,  // gray87
    224, 224, 224,  // gray88
    227, 227, 227,  // gray89
    229, 229, 229,  // gray90
    232, 232, 232,  // gray91
    235, 235, 235,  // gray92
    237, 237, 237,  // gray93
    240, 240, 240,  // gray94
    242, 242, 242,  // gray95
    245, 245, 245,  // gray96
    247, 247, 247,  // gray97
    250, 250, 250,  // gray98
    252, 252, 252,  // gray99
    0, 255, 0,  // green1
    0, 238, 0,  // green2
    0, 205, 0,  // green3
    0, 139, 0,  // green4
    26, 26, 26,  // grey10
    28, 28, 28,  // grey11
    31, 31, 31,  // grey12
    33, 33, 33,  // grey13
    36, 36, 36,  // grey14
    38, 38, 38,  // grey15
    41, 41, 41,  // grey16
    43, 43, 43,  // grey17
    46, 46, 46,  // grey18
    48, 48, 48,  // grey19
    51, 51, 51,  // grey20
    54, 54, 54,  // grey21
    56, 56, 56,  // grey22
    59, 59, 59,  // grey23
    61, 61, 61,  // grey24
    64, 64, 64,  // grey25
    66, 66, 66,  // grey26
    69, 69, 69,  // grey27
    71, 71, 71,  // grey28
    74, 74, 74,  // grey29
    77, 77, 77,  // grey30
    79, 79, 79,  // grey31
    82, 82, 82,  // grey32
    84, 84, 84,  // grey33
    87, 87, 87,  // grey34
    89, 89, 89,  // grey35
    92, 92, 92,  // grey36
    94, 94, 94,  // grey37
    97, 97, 97,  // grey38
    99, 99, 99,  // grey39
    102, 102, 102,  // grey40
    105, 105, 105,  // grey41
    107, 107, 107,  // grey42
    110, 110, 110,  // grey43
    112, 112, 112,  // grey44
    115, 115, 115,  // grey45
    117, 117, 117,  // grey46
    120, 120, 120,  // grey47
    122, 122, 122,  // grey48
    125, 125, 125,  // grey49
    127, 127, 127,  // grey50
    130, 130, 130,  // grey51
    133, 133, 133,  // grey52
    135, 135, 135,  // grey53
    138, 138, 138,  // grey54
    140, 140, 140,  // grey55
    143, 143, 143,  // grey56
    145, 145, 145,  // grey57
    148, 148, 148,  // grey58
    150, 150, 150,  // grey59
    153, 153, 153,  // grey60
    156, 156, 156,  // grey61
    158, 158, 158,  // grey62
    161, 161, 161,  // grey63
    163, 163, 163,  // grey64
    166, 166, 166,  // grey65
    168, 168, 168,  // grey66
    171, 171, 171,  // grey67
    173, 173, 173,  // grey68
    176, 176, 176,  // grey69
    179, 179, 179,  // grey70
    181, 181, 181,  // grey71
    184, 184, 184,  // grey72
    186, 186, 186,  // grey73
    189, 189, 189,  // grey74
    191, 191, 191,  // grey75
    194, 194, 194,  // grey76
    196, 196, 196,  // grey77
    199, 199, 199,  // grey78
    201, 201, 201,  // grey79
    204, 204, 204,  // grey80
    207, 207, 207,  // grey81
    209, 209, 209,  // grey82
    212, 212, 212,  // grey83
    214, 214, 214,  // grey84
    217, 217, 217,  // grey85
    219, 219, 219,  // grey86
    222, 222, 222,  // grey87
    224, 224, 224,  // grey88
    227, 227, 227,  // grey89
    229, 229, 229,  // grey90
    232, 232, 232,  // grey91
    235, 235, 235,  // grey92
    237, 237, 237,  // grey93
    240, 240, 240,  // grey94
    242, 242, 242,  // grey95
    245, 245, 245,  // grey96
    247, 247, 247,  // grey97
    250, 250, 250,  // grey98
    252, 252, 252,  // grey99
    255, 248, 220,  // cornsilk1
    238, 232, 205,  // cornsilk2
    205, 200, 177,  // cornsilk3
    139, 136, 120,  // cornsilk4
    0, 0, 205,  // mediumblue
    208, 32, 144,  // violetred
    255, 228, 196,  // bisque1
    238, 213, 183,  // bisque2
    205, 183, 158,  // bisque3
    139, 125, 107,  // bisque4
    72, 61, 139,  // darkslateblue
    47, 79, 79,  // darkslategray
    135, 206, 235,  // skyblue
    245, 255, 250,  // mintcream
    199, 21, 133,  // mediumvioletred
    176, 196, 222,  // lightsteelblue
    255, 160, 122,  // lightsalmon
    148, 0, 211,  // darkviolet
    255, 114, 86,  // coral1
    238, 106, 80,  // coral2
    205, 91, 69,  // coral3
    139, 62, 47,  // coral4
    173, 255, 47,  // greenyellow
    255, 20, 147,  // deeppink
    25, 25, 112,  // midnight
    64, 224, 208,  // turquoise
    173, 216, 230,  // lightblue
    224, 255, 255,  // lightcyan
    211, 211, 211,  // lightgray
    211, 211, 211,  // lightgrey
    255, 182, 193,  // lightpink
    72, 209, 204,  // mediumturquoise
    187, 255, 255,  // paleturquoise1
    174, 238, 238,  // paleturquoise2
    150, 205, 205,  // paleturquoise3
    102, 139, 139,  // paleturquoise4
    255, 130, 171,  // palevioletred1
    238, 121, 159,  // palevioletred2
    205, 104, 137,  // palevioletred3
    139, 71, 93,  // palevioletred4
    155, 48, 255,  // purple1
    145, 44, 238,  // purple2
    125, 38, 205,  // purple3
    85, 26, 139,  // purple4
    250, 250, 210,  // lightgoldenrodyellow
    255, 99, 71,  // tomato1
    238, 92, 66,  // tomato2
    205, 79, 57,  // tomato3
    139, 54, 38,  // tomato4
    255, 218, 185,  // peachpuff1
    238, 203, 173,  // peachpuff2
    205, 175, 149,  // peachpuff3
    139, 119, 101,  // peachpuff4
    255, 140, 105,  // salmon1
    238, 130, 98,  // salmon2
    205, 112, 84,  // salmon3
    139, 76, 57,  // salmon4
    0, 0, 128,  // navyblue
    127, 255, 0,  // chartreuse1
    118, 238, 0,  // chartreuse2
    102, 205, 0,  // chartreuse3
    69, 139, 0,  // chartreuse4
    138, 43, 226,  // blueviolet
    255, 222, 173,  // navajowhite1
    238, 207, 161,  // navajowhite2
    205, 179, 139,  // navajowhite3
    139, 121, 94,  // navajowhite4
    240, 255, 255,  // azure1
    224, 238, 238,  // azure2
    193, 205, 205,  // azure3
    131, 139, 139,  // azure4
    218, 165, 32,  // goldenrod
    248, 248, 255,  // ghostwhite
    240, 248, 255,  // alice
    240, 255, 255,  // azure
    245, 245, 220,  // beige
    0, 0, 0,  // black
    0, 0, 255,  // blue1
    0, 0, 238,  // blue2
    0, 0, 205,  // blue3
    0, 0, 139,  // blue4
    165, 42, 42,  // brown
    255, 193, 37,  // goldenrod1
    238, 180, 34,  // goldenrod2
    205, 155, 29,  // goldenrod3
    139, 105, 20,  // goldenrod4
    238, 130, 238,  // violet
    95, 158, 160,  // cadet
    255, 127, 80,  // coral
    0, 250, 154,  // mediumspring
    0, 255, 255,  // cyan1
    0, 238, 238,  // cyan2
    0, 205, 205,  // cyan3
    0, 139, 139,  // cyan4
    250, 235, 215,  // antiquewhite
    255, 239, 219,  // antiquewhite1
    238, 223, 204,  // antiquewhite2
    205, 192, 176,  // antiquewhite3
    139, 131, 120,  // antiquewhite4
    131, 111, 255,  // slateblue1
    122, 103, 238,  // slateblue2
    105, 89, 205,  // slateblue3
    71, 60, 139,  // slateblue4
    248, 248, 255,  // ghost
    255, 215, 0,  // gold1
    238, 201, 0,  // gold2
    205, 173, 0,  // gold3
    139, 117, 0,  // gold4
    0, 0, 0,  // gray0
    3, 3, 3,  // gray1
    5, 5, 5,  // gray2
    8, 8, 8,  // gray3
    10, 10, 10,  // gray4
    13, 13, 13,  // gray5
    15, 15, 15,  // gray6
    18, 18, 18,  // gray7
    20, 20, 20,  // gray8
    23, 23, 23,  // gray9
    0, 128, 0,  // green
    0, 0, 0,  // grey0
    3, 3, 3,  // grey1
    5, 5, 5,  // grey2
    8, 8, 8,  // grey3
    10, 10, 10,  // grey4
    13, 13, 13,  // grey5
    15, 15, 15,  // grey6
    18, 18, 18,  // grey7
    20, 20, 20,  // grey8
    23, 23, 23,  // grey9
    255, 127, 36,  // chocolate1
    238, 118, 33,  // chocolate2
    205, 102, 29,  // chocolate3
    139, 69, 19,  // chocolate4
    123, 104, 238,  // mediumslate
    255, 255, 240,  // ivory
    139, 69, 19,  // saddlebrown
    240, 230, 140,  // khaki
    106, 90, 205,  // slateblue
    112, 128, 144,  // slategray
    112, 128, 144,  // slategrey
    250, 240, 230,  // linen
    30, 144, 255,  // dodgerblue
    255, 99, 71,  // tomato
    100, 149, 237,  // cornflowerblue
    123, 104, 238,  // mediumslateblue
    128, 128, 0,  // olive
    186, 85, 211,  // mediumorchid
    255, 181, 197,  // pink1
    238, 169, 184,  // pink2
    205, 145, 158,  // pink3
    139, 99, 108,  // pink4
    255, 187, 255,  // plum1
    238, 174, 238,  // plum2
    205, 150, 205,  // plum3
    139, 102, 139,  // plum4
    255, 106, 106,  // indianred1
    238, 99, 99,  // indianred2
    205, 85, 85,  // indianred3
    139, 58, 58,  // indianred4
    0, 245, 255,  // turquoise1
    0, 229, 238,  // turquoise2
    0, 197, 205,  // turquoise3
    0, 134, 139,  // turquoise4
    124, 252, 0,  // lawngreen
    255, 62, 150,  // violetred1
    238, 58, 140,  // violetred2
    205, 50, 120,  // violetred3
    139, 34, 82,  // violetred4
    255, 250, 250,  // snow1
    238, 233, 233,  // snow2
    205, 201, 201,  // snow3
    139, 137, 137,  // snow4
    255, 165, 0,  // orange1
    238, 154, 0,  // orange2
    205, 133, 0,  // orange3
    139, 90, 0,  // orange4
    32, 178, 170,  // lightsea
    135, 206, 250,  // lightsky
    245, 222, 179,  // wheat
    255, 255, 255,  // white
    255, 131, 250,  // orchid1
    238, 122, 233,  // orchid2
    205, 105, 201,  // orchid3
    139, 71, 137,  // orchid4
    100, 149, 237,  // cornflower
    255, 105, 180,  // hotpink
    255, 250, 205,  // lemonchiffon1
    238, 233, 191,  // lemonchiffon2
    205, 201, 165,  // lemonchiffon3
    139, 137, 112,  // lemonchiffon4
    255, 110, 180,  // hotpink1
    238, 106, 167,  // hotpink2
    205, 96, 144,  // hotpink3
    139, 58, 98,  // hotpink4
    255, 228, 225,  // mistyrose
    255, 235, 205,  // blanchedalmond
    128, 0, 128,  // purple
    0, 0, 139,  // darkblue
    0, 139, 139,  // darkcyan
    192, 255, 62,  // olivedrab1
    179, 238, 58,  // olivedrab2
    154, 205, 50,  // olivedrab3
    105, 139, 34,  // olivedrab4
    169, 169, 169,  // darkgray
    169, 169, 169,  // darkgrey
    70, 130, 180,  // steelblue
    178, 34, 34,  // firebrick
    240, 255, 240,  // honeydew
    154, 205, 50,  // yellowgreen
    255, 211, 155,  // burlywood1
    238, 197, 145,  // burlywood2
    205, 170, 125,  // burlywood3
    139, 115, 85,  // burlywood4
    255, 235, 205,  // blanched
    255, 255, 255,  // gray100
    255, 127, 0,  // darkorange1
    238, 118, 0,  // darkorange2
    205, 102, 0,  // darkorange3
    139, 69, 0,  // darkorange4
    253, 245, 230,  // oldlace
    191, 62, 255,  // darkorchid1
    178, 58, 238,  // darkorchid2
    154, 50, 205,  // darkorchid3
    104, 34, 139,  // darkorchid4
    135, 206, 250,  // lightskyblue
    255, 255, 255,  // grey100
    105, 105, 105,  // dimgray
    105, 105, 105,  // dimgrey
    255, 255, 0,  // yellow1
    238, 238, 0,  // yellow2
    205, 205, 0,  // yellow3
    139, 139, 0,  // yellow4
    0, 191, 255,  // deepskyblue1
    0, 178, 238,  // deepskyblue2
    0, 154, 205,  // deepskyblue3
    0, 104, 139,  // deepskyblue4
    0, 191, 255,  // deepsky
    143, 188, 143,  // darkseagreen
    127, 255, 212,  // aquamarine1
    118, 238, 198,  // aquamarine2
    102, 205, 170,  // aquamarine3
    69, 139, 116,  // aquamarine4
    222, 184, 135,  // burlywood
    255, 185, 15,  // darkgoldenrod1
    238, 173, 14,  // darkgoldenrod2
    205, 149, 12,  // darkgoldenrod3
    139, 101, 8,  // darkgoldenrod4
    127, 255, 212,  // aquamarine
    255, 225, 255,  // thistle1
    238, 210, 238,  // thistle2
    205, 181, 205,  // thistle3
    139, 123, 139,  // thistle4
    244, 164, 96,  // sandybrown
    255, 248, 220,  // cornsilk
};
