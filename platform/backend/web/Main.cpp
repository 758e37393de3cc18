// The program's entry in the browser: main() runs on a thread of its own (the page's thread stays
// free), takes the site's files from the page, registers the resources, starts the backend and calls WinMain.
#include <emscripten.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/FileHooks.h"
#include "resources/Resources.h"
#include "WebAudio.h"
#include "WebBackend.h"
#include "WebPack.h"
#include "WebStorage.h"
#include "winmm/WinmmHooks.h"
#include "win32.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

namespace {

char g_instance;

// The generated resources, from the site's files: res/ with the build's manifest ("name type file").
// The entries point at the files' bytes, which stay in place.
struct Table {
  std::vector<std::string> names, types;
  std::vector<tsy::kernel::MemoryFile> data;
  std::vector<tsy::res::Entry> entries;
};

bool RegisterResources(const std::string& folder) {
  static Table table;
  tsy::kernel::MemoryFile manifestFile;
  if (!tsy::kernel::FindMemoryFile(folder + "/manifest.txt", &manifestFile)) return false;
  std::istringstream manifest(std::string(reinterpret_cast<const char*>(manifestFile.data), manifestFile.size));
  std::string line;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string name, type, file;
    if (!(fields >> name >> type >> file)) continue;
    tsy::kernel::MemoryFile bytes;
    if (!tsy::kernel::FindMemoryFile(folder + "/" + file, &bytes)) {
      std::fprintf(stderr, "tessaly web: the resource %s is missing\n", file.c_str());
      continue;
    }
    bool number = name.find_first_not_of("0123456789") == std::string::npos;
    table.names.push_back(number ? "#" + name : name);
    table.types.push_back(type);
    table.data.push_back(bytes);
  }
  for (size_t i = 0; i < table.data.size(); ++i)
    table.entries.push_back({table.names[i].c_str(), table.types[i].c_str(), table.data[i].data, table.data[i].size});
  tsy::res::Register(table.entries.data(), table.entries.size());
  return true;
}

}  // namespace

int main() {
  tsy::backend::web::InstallPack();
  if (!RegisterResources("/res")) std::fprintf(stderr, "tessaly web: no resources in /res\n");
  tsy::user::Backend* backend = tsy::backend::web::Start();
  tsy::backend::web::InstallStorage();
  tsy::backend::web::InstallAudio();
  tsy::user::SetBackend(backend);
  char commandLine[] = "";
  int code = WinMain(reinterpret_cast<HINSTANCE>(&g_instance), nullptr, commandLine, SW_SHOWNORMAL);
  tsy::winmm::CloseAudio();
  tsy::user::SetBackend(nullptr);
  MAIN_THREAD_ASYNC_EM_ASM({ Module["tessalyPage"].ended($0); }, code);
  return code;
}
