/*
 * Supplies the names of the data and save files as constants. The sticker names are computed at
 * compile time from the sticker index, by one rule for both kinds, and reach the rest of the
 * program as arrays of pointers into those tables. The remaining names are listed by hand, and
 * their order matters because they are picked by index.
 */
#include "persistence/FileNames.h"

#include <cstddef>
#include <utility>

namespace {

// "\data005\" + kind + sheet (2 digits) + place (2 digits) + ".dat", for every sticker index.
struct StickerNameTable {
  // The longest name takes 9 + 1 + 4 + 4 = 18 characters, and the terminator makes 19, so 20 are
  // enough.
  char text[NUMBEROFSTICKERGRAPHICS][20];
};

constexpr StickerNameTable MakeStickerNames(char kind) {
  StickerNameTable table{};
  const char prefix[] = "\\data005\\";
  const char suffix[] = ".dat";
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    char* out = table.text[i];
    int n = 0;
    for (int k = 0; prefix[k] != '\0'; ++k) out[n++] = prefix[k];
    // Both numbers count from 1. Index 0 gives sheet 1, place 1, hence "\data005\b0101.dat"; index
    // STICKER_BUTTON_COUNT starts the next sheet with "\data005\b0201.dat".
    const int sheet = i / STICKER_BUTTON_COUNT + 1;
    const int place = i % STICKER_BUTTON_COUNT + 1;
    out[n++] = kind;
    // Two digits are written whatever the value, so sheet and place must stay below 100.
    out[n++] = static_cast<char>('0' + sheet / 10);
    out[n++] = static_cast<char>('0' + sheet % 10);
    out[n++] = static_cast<char>('0' + place / 10);
    out[n++] = static_cast<char>('0' + place % 10);
    for (int k = 0; suffix[k] != '\0'; ++k) out[n++] = suffix[k];
    out[n] = '\0';
  }
  return table;
}

struct NamePointers {
  const char* names[NUMBEROFSTICKERGRAPHICS];
};

// Expands the index sequence into one pointer per row. The pointers refer into the table passed
// in, so that table must live as long as they do; the constants below have static storage for this
// reason.
template <std::size_t... I>
constexpr NamePointers Pointers(const StickerNameTable& table, std::index_sequence<I...>) {
  return NamePointers{{table.text[I]...}};
}

constexpr StickerNameTable kButtonNames = MakeStickerNames('b');
constexpr StickerNameTable kPictureNames = MakeStickerNames('s');
constexpr NamePointers kButtonPointers = Pointers(kButtonNames, std::make_index_sequence<NUMBEROFSTICKERGRAPHICS>());
constexpr NamePointers kPicturePointers = Pointers(kPictureNames, std::make_index_sequence<NUMBEROFSTICKERGRAPHICS>());

}  // namespace

// A reference to the array, not a pointer, keeps the number of names in the type.
const char* const (&g_StickerButtonNames)[NUMBEROFSTICKERGRAPHICS] = kButtonPointers.names;
const char* const (&g_StickerPictureNames)[NUMBEROFSTICKERGRAPHICS] = kPicturePointers.names;

const char* const g_PageBackgroundNames[2] = {"\\data005\\p0011.dat", "\\data005\\p0012.dat"};

const char* const g_PageSaveNames[3] = {"\\save005\\page11.sav", "\\save005\\page12.sav", "\\save005\\page00.sav"};
const char* const g_ClearAllMarkName = "\\save005\\clearall.sav";

const char* const g_CommandButtonNames[6] = {"\\data005\\b0015.dat", "\\data005\\b0014.dat", "\\data005\\b0001.dat",
                                             "\\data005\\b0012.dat", "\\data005\\b0018.dat", "\\data005\\b0002.dat"};

const char* const g_SheetButtonNames[8] = {"\\data005\\b0004.dat", "\\data005\\b0005.dat", "\\data005\\b0006.dat",
                                           "\\data005\\b0007.dat", "\\data005\\b0008.dat", "\\data005\\b0009.dat",
                                           "\\data005\\b0010.dat", "\\data005\\b0011.dat"};

const char* const g_StartButtonName = "\\data005\\b0013.dat";

const char* const g_PageCornersName = "\\data005\\m0002.dat";
