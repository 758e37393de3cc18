// The resource files and their lookup in the executable by name and type.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "ArtFiles.h"
#include "resources/Resources.h"

using artfiles::ReadAll;
using artfiles::U16;
using artfiles::U32;

namespace {

// Checks the generated resource files byte by byte, then looks the same files up in the executable
// through the Windows resource calls and through tsy::res::Find. Manifest supplies the name, type
// and file that connect the two sides. The last test adds a table to the shared registry and takes
// it out again, so that other lookups in the process are not affected.
std::string ResPath(const std::string& file) { return artfiles::Root() + "/artgen/res/" + file; }

struct ManifestLine {
  std::string name, type, file;
};

// Blank lines, lines starting with # and lines with fewer than three words are dropped. A manifest
// that cannot be opened gives an empty list, which the test's check on the entry count catches.
std::vector<ManifestLine> Manifest() {
  std::ifstream in(TSY_MANIFEST);
  std::vector<ManifestLine> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    ManifestLine m;
    if (s >> m.name >> m.type >> m.file) out.push_back(m);
  }
  return out;
}

std::string Lower(std::string s) {
  // The cast matters because std::tolower is undefined for negative values, which a plain char can
  // hold.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

TEST(ResourceFiles, BitmapsAre24BitWithTheirSizes) {
  const struct {
    const char* file;
    int w, h;
  } cases[] = {{"about.bmp", 360, 360},   {"clearall.bmp", 360, 360}, {"newsticker.bmp", 360, 360},
               {"ending.bmp", 1024, 768}, {"yesup.bmp", 128, 50},     {"yesdown.bmp", 128, 50},
               {"noup.bmp", 128, 50},     {"nodown.bmp", 128, 50},    {"okup.bmp", 128, 50},
               {"okdown.bmp", 128, 50},   {"quitup.bmp", 124, 52},    {"quitdown.bmp", 124, 52}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // These files carry the usual BM signature, unlike the game's data files, which start with T5.
    const artfiles::Picture p = artfiles::ReadPicture(ResPath(c.file), "BM");
    ASSERT_EQ(p.error, "");
    EXPECT_EQ(p.w, c.w);
    EXPECT_EQ(p.h, c.h);
  }
  // Up and down differ.
  for (const char* b : {"yes", "no", "ok", "quit"}) {
    EXPECT_NE(ReadAll(ResPath(std::string(b) + "up.bmp")), ReadAll(ResPath(std::string(b) + "down.bmp"))) << b;
  }
}

TEST(ResourceFiles, DialogCardsReachTheirSquareCorners) {
  // The dialog windows are square: near a corner the card shows as it does in the middle of that side,
  // not something round it.
  for (const char* file : {"about.bmp", "clearall.bmp", "newsticker.bmp"}) {
    SCOPED_TRACE(file);
    const artfiles::Picture p = artfiles::ReadPicture(ResPath(file), "BM");
    ASSERT_EQ(p.error, "");
    // The points lie 8 pixels in from both sides of each corner, 8 or 351 on a 360-pixel card.
    // Each is compared with the pixel at x 180 in the same row.
    for (auto [x, y] : {std::pair{8, 8}, {p.w - 9, 8}, {8, p.h - 9}, {p.w - 9, p.h - 9}})
      EXPECT_EQ(p.at(x, y), p.at(p.w / 2, y)) << x << "," << y;
  }
}

TEST(ResourceFiles, CursorHasItsHotSpotOnTheOpaqueTip) {
  const auto b = ReadAll(ResPath("arrow.cur"));
  // 22 bytes of directory (6 for the header, 16 for the single entry) and 40 of bitmap header must
  // be there before the fixed offsets are read.
  ASSERT_GE(b.size(), 22u + 40u);
  EXPECT_EQ(U16(b, 0), 0u);
  EXPECT_EQ(U16(b, 2), 2u);  // cursor
  ASSERT_EQ(U16(b, 4), 1u);
  EXPECT_EQ(b[6], 32);
  EXPECT_EQ(b[7], 32);
  const uint32_t hotX = U16(b, 10), hotY = U16(b, 12), size = U32(b, 14), offset = U32(b, 18);
  EXPECT_EQ(hotX, 0u);
  EXPECT_EQ(hotY, 0u);
  // The single image has to end exactly where the file ends.
  ASSERT_EQ(offset + size, b.size());
  EXPECT_EQ(U32(b, offset), 40u);
  EXPECT_EQ(U32(b, offset + 8), 64u);  // colour and mask rows
  EXPECT_EQ(U16(b, offset + 14), 32u);
  // Rows are bottom-up: the top row is the last of the 32 colour rows.
  const size_t topRow = offset + 40 + 31 * 32 * 4;
  // Pixels are 4 bytes with alpha last, hence the + 3. An alpha of at least 128 means that the tip
  // is more opaque than transparent.
  EXPECT_GE(b[topRow + 4 * hotX + 3], 128) << "the hot spot is not on the drawing";
}

TEST(ResourceFiles, IconHoldsTheStandardSizes) {
  const auto b = ReadAll(ResPath("tessaly.ico"));
  ASSERT_GE(b.size(), 6u);
  EXPECT_EQ(U16(b, 2), 1u);
  const uint32_t n = U16(b, 4);
  std::vector<int> sizes;
  for (uint32_t i = 0; i < n; ++i) {
    // Directory entries of 16 bytes follow the 6-byte header, so the third one starts at 38.
    const size_t e = 6 + 16 * i;
    ASSERT_LE(e + 16, b.size());
    sizes.push_back(b[e]);
    EXPECT_LE(U32(b, e + 12) + U32(b, e + 8), b.size());
    // A leading 40 is the size of a BITMAPINFOHEADER, so each image must be a plain bitmap and not
    // an embedded PNG.
    EXPECT_EQ(U32(b, U32(b, e + 12)), 40u);
  }
  // Comparing whole vectors fixes the order of the images as well as their number.
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 48}));
}

TEST(ResourceFiles, SoundsArePcmMonoAt22050With8BitsAndAudible) {
  const struct {
    const char* file;
    double seconds;
  } cases[] = {{"clear.wav", 0.42}, {"peel.wav", 0.13}, {"stick.wav", 0.042}, {"select.wav", 0.044}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto b = ReadAll(ResPath(c.file));
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the 8 bytes of its own tag and length.
    EXPECT_EQ(U32(b, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(U16(b, 20), 1u);  // PCM
    EXPECT_EQ(U16(b, 22), 1u);  // mono
    EXPECT_EQ(U32(b, 24), 22050u);
    EXPECT_EQ(U16(b, 34), 8u);
    ASSERT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    const uint32_t n = U32(b, 40);
    ASSERT_LE(44 + n, b.size());
    // One byte per mono sample makes the byte count the sample count: 0.42 seconds is 9261
    // samples, give or take 463.
    EXPECT_NEAR(n / 22050.0, c.seconds, c.seconds * 0.05);
    int peak = 0;
    // Samples of 8 bits are unsigned with silence at 128, so the distance from 128 is the
    // loudness.
    for (uint32_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int(b[44 + i]) - 128));
    EXPECT_GT(peak, 60);
    // Starts and ends at rest: no click.
    EXPECT_LE(std::abs(int(b[44]) - 128), 2);
    EXPECT_LE(std::abs(int(b[44 + n - 1]) - 128), 2);
  }
}

TEST(EmbeddedResources, EveryManifestEntryIsFoundByNameAndTypeWithItsBytes) {
  const auto manifest = Manifest();
  ASSERT_EQ(manifest.size(), 18u);
  for (const ManifestLine& m : manifest) {
    SCOPED_TRACE(m.name);
    const bool numeric = m.name.find_first_not_of("0123456789") == std::string::npos;
    // The lower-case copy makes the lookup prove that it ignores case. It has to stay alive as
    // long as name, which may point into it.
    const std::string lowered = Lower(m.name);
    LPCSTR name = numeric ? MAKEINTRESOURCEA(std::stoi(m.name)) : lowered.c_str();
    LPCSTR type = m.type == "BITMAP"   ? RT_BITMAP
                  : m.type == "ICON"   ? RT_GROUP_ICON
                  : m.type == "CURSOR" ? RT_GROUP_CURSOR
                                       : "wave";
    const auto file = ReadAll(ResPath(m.file));
    ASSERT_FALSE(file.empty());
    HRSRC r = FindResourceA(nullptr, name, type);
    ASSERT_NE(r, nullptr);
    HGLOBAL g = LoadResource(nullptr, r);
    const auto* data = static_cast<const uint8_t*>(LockResource(g));
    const DWORD size = SizeofResource(nullptr, r);
    // A bitmap resource is the packed DIB: the file without its file header.
    const size_t skip = m.type == "BITMAP" ? 14 : 0;
    // For a 128 x 50 button the file has 54 + 384 * 50 = 19254 bytes and the resource 19240.
    ASSERT_EQ(size, file.size() - skip);
    EXPECT_EQ(std::memcmp(data, file.data() + skip, size), 0);
    const tsy::res::Entry* e = tsy::res::Find(name, type);
    ASSERT_NE(e, nullptr);
    // The table entry keeps the size of the complete file, bitmaps included; only the Windows
    // calls leave out the 14 bytes.
    EXPECT_EQ(e->size, file.size());
  }
}

TEST(EmbeddedResources, MissingNamesTypesAndHandlesFail) {
  // Cleared before the lookup so that the code read afterwards must come from this call. The two
  // failures have different codes: one for an unknown name, one for an unknown type.
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, "NoSuchBitmap", RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(FindResourceA(nullptr, "ClearWAVE", "NOSUCHTYPE"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
  // The name alone is not enough: the type must match.
  EXPECT_EQ(FindResourceA(nullptr, "ClearWAVE", RT_BITMAP), nullptr);
  // Its address serves as a handle that no lookup returned; it must give null and size 0.
  int notAResource = 0;
  EXPECT_EQ(LoadResource(nullptr, reinterpret_cast<HRSRC>(&notAResource)), nullptr);
  EXPECT_EQ(SizeofResource(nullptr, reinterpret_cast<HRSRC>(&notAResource)), 0u);
  EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
}

TEST(EmbeddedResources, ALaterTableOverridesAndCanBeRemoved) {
  static const unsigned char bytes[] = {'R', 'I', 'F', 'F'};
  // Lookups return pointers into this very table, so it has to outlive its registration; static
  // storage ensures that.
  static const tsy::res::Entry table[] = {{"PeelWAVE", "WAVE", bytes, sizeof bytes}, {"#7", "ICON", bytes, 2}};
  const tsy::res::Entry* before = tsy::res::Find("peelwave", "WAVE");
  ASSERT_NE(before, nullptr);
  tsy::res::Register(table, 2);
  EXPECT_EQ(tsy::res::Find("PEELWAVE", "wave"), &table[0]);
  // A name written as #7 answers to the integer 7, and ICON answers to both RT_ICON and
  // RT_GROUP_ICON.
  EXPECT_EQ(tsy::res::Find(MAKEINTRESOURCEA(7), RT_ICON), &table[1]);
  EXPECT_EQ(tsy::res::Find("#7", RT_GROUP_ICON), &table[1]);
  // Only EXPECT checks stand between Register and this call, so a failed one cannot leave the
  // table registered. Afterwards the earlier entry must be found again.
  tsy::res::Unregister(table);
  EXPECT_EQ(tsy::res::Find("PeelWAVE", "WAVE"), before);
  EXPECT_EQ(tsy::res::Find(MAKEINTRESOURCEA(7), RT_ICON), nullptr);
}
