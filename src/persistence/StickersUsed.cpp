#include "persistence/StickersUsed.h"

#include "persistence/FileManager.h"
#include "persistence/FileNames.h"

// These checks name the line numbers their texts have always carried.
#define ASSERT_AT(f, line)                    \
  do {                                        \
    if (!(f)) DoAssert(#f, __FILE__, (line)); \
  } while (0)

const char SU_VER[] = "TV";
const char VERSION_TEXT[] = "TSYSTK05";

std::vector<int32_t> StickersUsed::ms_Entries(NUMBEROFSTICKERGRAPHICS, SU_NOT_USED);
int32_t StickersUsed::ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
std::string StickersUsed::ms_FilePath;

namespace {
void KeepPageFiles() {}
}  // namespace

StickersUsed::PageFilesClearer StickersUsed::ms_pClearPageFiles = KeepPageFiles;

void StickersUsed::SetPageFilesClearer(PageFilesClearer clear) { ms_pClearPageFiles = clear; }

StickersUsed* StickersUsed::Instance() {
  static StickersUsed instance;
  return &instance;
}

StickersUsed::StickersUsed() {
  WriteLog("StickersUsed::StickersUsed ctor");
  CFileManager fileManager(true);
  fileManager.MakePath(ms_FilePath, g_PageSaveNames[2]);
}

StickersUsed::~StickersUsed() {}

bool StickersUsed::IsValid() const {
  return ms_Entries.size() == static_cast<size_t>(NUMBEROFSTICKERGRAPHICS) && !ms_FilePath.empty();
}

bool StickersUsed::ReadStickersUsed() {
  try {
    DeSerializer deserializer(ms_FilePath);
    const std::string version = deserializer.GetString();
    if (version != SU_VER)
      throw RecordMessage(std::string("StickersUsed::ReadStickersUsed: SU_VER is wrong: ") + version.c_str());
    const std::string text = deserializer.GetString();
    if (text != VERSION_TEXT)
      throw RecordMessage(std::string("StickersUsed::ReadStickersUsed: VERSION_TEXT is wrong: ") + text.c_str());
    if (deserializer.GetLong() != VER_NUMBER)
      throw RecordMessage(std::string("StickersUsed::ReadStickersUsed: VER_NUMBER is wrong: ") + text.c_str());
    DeSerialize(deserializer);
    return true;
  } catch (const char* message) {
    WriteLog("StickersUsed::ReadStickersUsed: catch: %s", message);
  } catch (...) {
    WriteLog("StickersUsed::ReadStickersUsed: catch(...)");
  }
  RecoverStickersUsed();
  return false;
}

void StickersUsed::DeSerialize(DeSerializer& deserializer) {
  ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
  for (auto intIterator = ms_Entries.begin(); intIterator != ms_Entries.end(); ++intIterator) {
    *intIterator = deserializer.GetLong();
    ASSERT_AT(*intIterator == SU_NOT_USED || *intIterator == SU_USED, 222);
    if (*intIterator == SU_USED) --ms_StickersLeft;
  }
  ASSERT_AT(ms_StickersLeft >= 0 && ms_StickersLeft <= NUMBEROFSTICKERGRAPHICS, 236);
  WriteLog("StickersUsed::DeSerialize: ms_StickersLeft %i", ms_StickersLeft);
}

bool StickersUsed::WriteStickersUsed() {
  try {
    Serializer serializer(ms_FilePath);
    serializer.PutString(SU_VER);
    serializer.PutString(VERSION_TEXT);
    serializer.PutLong(VER_NUMBER);
    Serialize(serializer);
    serializer.Close();
    return true;
  } catch (const char* message) {
    WriteLog("catch: %s", message);
  } catch (...) {
    WriteLog("StickersUsed::WriteStickersUsed: exception");
  }
  return false;
}

void StickersUsed::Serialize(Serializer& serializer) {
  for (int32_t entry : ms_Entries) serializer.PutLong(entry);
}

void StickersUsed::SetStickerUsed(int stickerIndex) {
  ASSERT_AT(stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX, 274);
  if (stickerIndex < SU_MIN_INDEX || stickerIndex > SU_MAX_INDEX) {
    WriteLog("StickersUsed::SetStickerUsed: out of range: %i", stickerIndex);
    return;
  }
  // A sticker already counted as used is not counted twice.
  if (ms_Entries[stickerIndex] != SU_USED) --ms_StickersLeft;
  ms_Entries[stickerIndex] = SU_USED;
  WriteStickersUsed();
}

int StickersUsed::GetStickerUsed(int stickerIndex) {
  ASSERT_AT(stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX, 309);
  if (stickerIndex < SU_MIN_INDEX || stickerIndex > SU_MAX_INDEX) {
    WriteLog("StickersUsed::GetStickerUsed: out of range: %i", stickerIndex);
    return -1;
  }
  return ms_Entries[stickerIndex];
}

int StickersUsed::GetStickersLeft() {
  ASSERT_AT(ms_StickersLeft >= 0 && ms_StickersLeft <= NUMBEROFSTICKERGRAPHICS, 109);
  return ms_StickersLeft;
}

void StickersUsed::ClearStickersUsed() {
  ms_Entries.assign(NUMBEROFSTICKERGRAPHICS, SU_NOT_USED);
  ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
  WriteStickersUsed();
}

void StickersUsed::RecoverStickersUsed() {
  ClearStickersUsed();
  ms_pClearPageFiles();
}
