// artgen OUTDIR: writes every picture, sound and the music of the program under OUTDIR
// (game/data005/*.dat, game/TSY05.mid, artgen/res/*, artgen/contact.png).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Art.h"

namespace fs = std::filesystem;

namespace {

// Writes only when the bytes differ, so that unchanged files keep their times.
bool WriteIfChanged(const fs::path& path, const std::vector<uint8_t>& bytes) {
  {
    // The inner block closes the reading stream before the same path is opened for writing. A file
    // that is missing or can't be opened falls through to the write.
    std::ifstream in(path, std::ios::binary);
    if (in) {
      std::vector<uint8_t> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (old == bytes) return true;
    }
  }
  // With an error code passed in, this call doesn't throw when a directory can't be made; the open
  // below then fails and the function returns false.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: artgen OUTDIR\n");
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const bool verbose = std::getenv("ARTGEN_TIMES") != nullptr;
  // The captured last moves forward on each call, so a label covers all work since the previous
  // lap: "stickers" includes InitFonts, and "dialogs" includes sounds and music.
  auto lap = [&, last = start](const char* what) mutable {
    const auto now = std::chrono::steady_clock::now();
    if (verbose) std::fprintf(stderr, "  %-10s %.3f s\n", what, std::chrono::duration<double>(now - last).count());
    last = now;
  };
  art::InitFonts();
  art::Output out;
  const std::vector<art::StickerArt> stickers = art::MakeStickers();
  lap("stickers");
  art::MakeStickerFiles(out, stickers);
  lap("buttons");
  art::MakeScreenArt(out, stickers);
  lap("screens");
  art::MakeDialogs(out, stickers);
  art::MakeSounds(out);
  art::MakeMusic(out);
  lap("dialogs");
  art::MakeContactSheet(out, stickers);
  lap("contact");
  const fs::path root(argv[1]);
  // The first failed write ends the run with status 1, leaving files already written in place.
  for (const auto& [name, bytes] : out.files) {
    if (!WriteIfChanged(root / name, bytes)) {
      std::fprintf(stderr, "artgen: cannot write %s\n", (root / name).c_str());
      return 1;
    }
  }
  lap("write");
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The count includes files left untouched because their bytes already matched.
  std::printf("artgen: %zu files in %.2f s\n", out.files.size(), secs);
  return 0;
}
