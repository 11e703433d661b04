/*
 * Lists supported USB devices, excluded models and firmware upgrade entries as constant tables.
 * The upgrade table links to the support table by product id: each of its 40 ids occurs there
 * under vendor 0x328F with kind 1, while the excluded ids occur in neither. Row numbers are local
 * to a table and cannot serve as that link. Being inline constexpr, the tables have one shared
 * definition however many sources include the header.
 */
#pragma once

#include <QtGlobal>

#include <cstddef>

// Supported USB devices by list row. Kind: 1 normal, 2 upgrade (boot mode),
// 3 remote receiver. Rows 6 to 45 are the excluded models below.
struct SupportRow {
    // Numbering jumps from 5 to 46 and leaves room for the 40 excluded models (45 - 6 + 1). A row
    // is therefore not an array index: index 5 holds row 46 and index 52 holds row 93.
    int row;
    // 0x328F on rows 46 to 93. The boot-mode rows 1 to 5 carry other vendor ids, so a search by
    // that vendor alone misses them.
    quint16 vendorId;
    quint16 productId;
    quint16 kind;
    // Goes in step with protocolVer: 0xFFA0 with 1, 0x0083 with 2 and 0 with 0. A change to one
    // needs a look at the other.
    quint16 usagePage;
    quint16 protocolVer;
    // A set of bits. 0x01 is on in every row, and 0x04 is on exactly where usagePage is not 0: row
    // 84 with page 0 has 0x0B, row 89 with page 0xFFA0 has 0x17.
    quint16 flags;
};

// Six kind 1 products have no row in kUpgradeRows: 0x00C6, 0x0117, 0x0102, 0x0151, 0x0152 and
// 0x0129. The rows of kind 2 and 3 have none either.
inline constexpr SupportRow kSupportRows[] = {
    {1, 0x1D6B, 0x1760, 2, 0x0000, 0, 0x03},
    {2, 0x1D6B, 0x7609, 2, 0x0000, 0, 0x03},
    {3, 0x1D6B, 0x7629, 2, 0x0000, 0, 0x03},
    {4, 0x1D6B, 0xC762, 2, 0x0000, 0, 0x03},
    {5, 0x0C45, 0x6377, 2, 0x0000, 0, 0x0B},
    {46, 0x328F, 0x00E6, 1, 0xFFA0, 1, 0x07},
    {47, 0x328F, 0x0110, 1, 0xFFA0, 1, 0x07},
    {48, 0x328F, 0x00F3, 1, 0xFFA0, 1, 0x07},
    {49, 0x328F, 0x00E9, 1, 0xFFA0, 1, 0x07},
    {50, 0x328F, 0x013A, 1, 0xFFA0, 1, 0x07},
    {51, 0x328F, 0x00E8, 1, 0xFFA0, 1, 0x07},
    {52, 0x328F, 0x013C, 1, 0xFFA0, 1, 0x07},
    {53, 0x328F, 0x00ED, 1, 0xFFA0, 1, 0x07},
    {54, 0x328F, 0x00EB, 1, 0xFFA0, 1, 0x07},
    {55, 0x328F, 0x00E5, 1, 0xFFA0, 1, 0x07},
    {56, 0x328F, 0x00EC, 1, 0xFFA0, 1, 0x07},
    {57, 0x328F, 0x013B, 1, 0xFFA0, 1, 0x07},
    {58, 0x328F, 0x0136, 1, 0xFFA0, 1, 0x07},
    {59, 0x328F, 0x0153, 1, 0xFFA0, 1, 0x07},
    {60, 0x328F, 0x0125, 1, 0x0083, 2, 0x07},
    {61, 0x328F, 0x00C0, 1, 0x0083, 2, 0x07},
    {62, 0x328F, 0x00C6, 1, 0x0083, 2, 0x07},
    {63, 0x328F, 0x00C7, 1, 0x0083, 2, 0x07},
    {64, 0x328F, 0x00C8, 1, 0x0083, 2, 0x07},
    {65, 0x328F, 0x00E1, 1, 0x0083, 2, 0x07},
    {66, 0x328F, 0x0137, 1, 0x0083, 2, 0x07},
    {67, 0x328F, 0x0111, 1, 0x0083, 2, 0x07},
    {68, 0x328F, 0x013F, 1, 0x0083, 2, 0x07},
    {69, 0x328F, 0x00DD, 1, 0x0083, 2, 0x07},
    {70, 0x328F, 0x0117, 1, 0x0083, 2, 0x05},
    {71, 0x328F, 0x0126, 1, 0x0083, 2, 0x07},
    {72, 0x328F, 0x00DB, 3, 0x0083, 2, 0x05},
    {73, 0x328F, 0x0146, 3, 0x0083, 2, 0x05},
    {74, 0x328F, 0x00EF, 1, 0x0083, 2, 0x07},
    {75, 0x328F, 0x014E, 1, 0x0083, 2, 0x07},
    {76, 0x328F, 0x00FD, 1, 0x0083, 2, 0x07},
    {77, 0x328F, 0x013E, 1, 0x0083, 2, 0x07},
    {78, 0x328F, 0x00F1, 1, 0x0083, 2, 0x07},
    {79, 0x328F, 0x0134, 1, 0x0083, 2, 0x07},
    {80, 0x328F, 0x0101, 1, 0x0083, 2, 0x07},
    {81, 0x328F, 0x0118, 1, 0x0083, 2, 0x07},
    {82, 0x328F, 0x0102, 1, 0x0083, 2, 0x05},
    {83, 0x328F, 0x0116, 1, 0x0083, 2, 0x07},
    {84, 0x328F, 0x0105, 1, 0x0000, 0, 0x0B},
    {85, 0x328F, 0x00FC, 1, 0x0083, 2, 0x07},
    {86, 0x328F, 0x0128, 1, 0x0083, 2, 0x07},
    {87, 0x328F, 0x0135, 1, 0x0083, 2, 0x07},
    {88, 0x328F, 0x012C, 1, 0x0083, 2, 0x07},
    {89, 0x328F, 0x0140, 1, 0xFFA0, 1, 0x17},
    {90, 0x328F, 0x0151, 1, 0x0000, 0, 0x09},
    {91, 0x328F, 0x0152, 1, 0x0000, 0, 0x09},
    {92, 0x328F, 0x0129, 1, 0x0083, 2, 0x05},
    {93, 0x328F, 0x012D, 1, 0x0083, 2, 0x07},
};

// Models of vendor 0x328F that are listed as excluded (kind 4, flags 0x01).
inline constexpr quint16 kExcludedPids[] = {
    0x007C, 0x0112, 0x0103, 0x0104, 0x006E, 0x00AD, 0x00D2, 0x0075, 0x00BA, 0x00DA,
    0x00B4, 0x009B, 0x004E, 0x0074, 0x00C4, 0x003C, 0x0072, 0x002D, 0x0034, 0x008C,
    0x00B3, 0x1912, 0x00DF, 0x00B7, 0x00DC, 0x004A, 0x006A, 0x006D, 0x00A3, 0x00D3,
    0x008B, 0x00B6, 0x0093, 0x00A7, 0x00CF, 0x00AF, 0x00A5, 0x00A4, 0x00A6, 0x00FE,
};

// Upgrade table rows: product id, controller kind, client service kind, FIC760x
// parameter, file count and the release path the release address ends with.
struct UpgradeRow {
    // Runs from 1 to 40 without a gap, so it is the array index plus one. It is unrelated to
    // SupportRow::row: product 0x00C8 is row 1 here and row 64 there.
    int row;
    quint32 productId;
    // Decides the file count throughout the table: 5 for kind 1, 7 for kind 2, 6 for kind 3, 10
    // for kind 4 and 1 for the others.
    quint32 controllerKind;
    // Tied to the form of releasePath: 0 goes with "/device_software/", 3 and 4 with
    // "/api/v3/firmware/models/".
    quint32 clientServiceKind;
    // 0x51000 or 0x71000 where controllerKind is 0, otherwise 0xFFFFFFFF. That value fills all 32
    // bits, so the field has to stay unsigned and this wide to compare equal to it.
    quint32 fic760xParam;
    quint32 fileCount;
    // Just the tail of an address, so it can be matched against the end of a full one but not
    // compared as a whole. It points to a string literal, which lives as long as the program and
    // is not freed.
    const char* releasePath;
};

inline constexpr UpgradeRow kUpgradeRows[] = {
    {1, 0x00C8, 1, 4, 0xFFFFFFFF, 5, "/api/v3/firmware/models/Kessa"},
    {2, 0x00C7, 1, 4, 0xFFFFFFFF, 5, "/api/v3/firmware/models/Kessa-Plus"},
    {3, 0x00C0, 2, 4, 0xFFFFFFFF, 7, "/api/v3/firmware/models/Dravik"},
    {4, 0x0118, 2, 4, 0xFFFFFFFF, 7, "/api/v3/firmware/models/Dravik-2K"},
    {5, 0x0116, 3, 4, 0xFFFFFFFF, 6, "/api/v3/firmware/models/R4720"},
    {6, 0x00E1, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/morrin4k_dual/device_upgrade_morrin4k_dual.json"},
    {7, 0x0137, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-Dual-0137"},
    {8, 0x0111, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/q71t4k_dual/device_upgrade_q71t4k_dual.json"},
    {9, 0x00EF, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/orvel_light/device_upgrade_orvel_light.json"},
    {10, 0x00FD, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/tessal4k_dual/device_upgrade_tessal4k_dual.json"},
    {11, 0x0101, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/kessa_dual/device_upgrade_kessa_dual.json"},
    {12, 0x00F1, 0, 0, 0x51000, 1, "/device_software/VANTREL_STUDIO/p220_ultra/device_upgrade_p220_ultra.json"},
    {13, 0x0134, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-Ultra-SR"},
    {14, 0x00E9, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_2K_FIC7606_NEW.json"},
    {15, 0x013A, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-2K-013A"},
    {16, 0x00E8, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Tessal_FIC7606_NEW.json"},
    {17, 0x013C, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Tessal-013C"},
    {18, 0x00ED, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_AF_NEW.json"},
    {19, 0x00EB, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Tessal_4K_NEW.json"},
    {20, 0x00E5, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Morrin_4K_NEW.json"},
    {21, 0x0136, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-0136"},
    {22, 0x0153, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-0153"},
    {23, 0x00EC, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_P220_4K_FIC760X_NEW.json"},
    {24, 0x013B, 0, 3, 0x51000, 1, "/api/v3/firmware/models/P220-4K-013B"},
    {25, 0x0125, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Morrin-4K-Light"},
    {26, 0x00E6, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Orvel_NEW.json"},
    {27, 0x0110, 0, 0, 0x51000, 1, "/device_software/X781/device_upgrade_X781.json"},
    {28, 0x00F3, 0, 0, 0x51000, 1, "/device_software/Morrin/device_upgrade_Morrin_4K_7605.json"},
    {29, 0x00DD, 4, 3, 0xFFFFFFFF, 10, "/api/v3/firmware/models/R4710"},
    {30, 0x0126, 4, 3, 0xFFFFFFFF, 10, "/api/v3/firmware/models/DRAVIK-Wireless"},
    {31, 0x0105, 6, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/P220-Ultra-WH"},
    {32, 0x0128, 0, 3, 0x51000, 1, "/api/v3/firmware/models/R6831"},
    {33, 0x00FC, 5, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/R6830"},
    {34, 0x0135, 0, 3, 0x71000, 1, "/api/v3/firmware/models/P220-Ultra-X"},
    {35, 0x012C, 0, 3, 0x71000, 1, "/api/v3/firmware/models/P220-Ultra-X-012C"},
    {36, 0x012D, 0, 3, 0x51000, 1, "/api/v3/firmware/models/OrvelLX"},
    {37, 0x014E, 0, 3, 0x51000, 1, "/api/v3/firmware/models/OrvelL"},
    {38, 0x013E, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Tessal-4K-Dual-013E"},
    {39, 0x013F, 0, 3, 0x51000, 1, "/api/v3/firmware/models/Q71T-4K-Dual-013F"},
    {40, 0x0140, 7, 3, 0xFFFFFFFF, 1, "/api/v3/firmware/models/P210-0140"},
};
