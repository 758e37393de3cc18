/*
 * Keeps the new-sticker help flag in a small record file headed by a tag and a version. The flag
 * and the path are static: an object made with a directory sets both and loads the file, and one
 * made without arguments can later write the same values again. A file that cannot be read is
 * replaced at once.
 */
#include "persistence/Initialization.h"

#include "app/Assert.h"

namespace {

const char kOptionsTag[] = "TSYGOPTN";
const int32_t kOptionsVersion = 1280;
const char kOptionsFileName[] = "\\options05.dta";

}  // namespace

int32_t CInitialization::ms_ShowNewStickerHelp = 0;
std::string CInitialization::ms_FilePath;

CInitialization::CInitialization(const std::string& directory) {
  // Set before reading, so the flag stays 1 when the file is absent or refused.
  ms_ShowNewStickerHelp = 1;
  ms_FilePath = directory + kOptionsFileName;
  ReadOptions();
}

CInitialization::CInitialization() {}

CInitialization::~CInitialization() {}

void CInitialization::Serialize(Serializer& serializer) {
  serializer.PutString(kOptionsTag);
  serializer.PutLong(kOptionsVersion);
  serializer.PutLong(ms_ShowNewStickerHelp);
}

void CInitialization::DeSerialize(DeSerializer& deserializer) {
  if (deserializer.GetString() != kOptionsTag) {
    WriteLog("CInitialization::DeSerialize: file text is wrong");
    throw "CInitialization::DeSerialize: file text is wrong";
  }
  if (deserializer.GetLong() != kOptionsVersion) {
    WriteLog("CInitialization::DeSerialize: file version number is wrong");
    throw "CInitialization::DeSerialize: file version number is wrong";
  }
  ms_ShowNewStickerHelp = deserializer.GetLong();
}

void CInitialization::ReadOptions() {
  bool read = false;
  try {
    DeSerializer deserializer(ms_FilePath);
    DeSerialize(deserializer);
    read = true;
  } catch (...) {
    WriteLog("CInitialization::ReadOptions: catch(...)");
  }
  // Done after the try block, where the reader has already closed its handle; an open reader would
  // keep the file from being replaced.
  if (!read) WriteOptions();
}

void CInitialization::WriteOptions() {
  try {
    Serializer serializer(ms_FilePath);
    Serialize(serializer);
    // Closed explicitly so that a failed replacement arrives as an exception inside this try
    // block.
    serializer.Close();
  } catch (...) {
    WriteLog("CInitialization::WriteOptions: catch(...)");
  }
}
