// Which of the 224 stickers are stuck on a page, kept in "save005\page00.sav".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Assert.h"
#include "app/CommandIds.h"
#include "persistence/Serializer.h"

const int SU_MIN_INDEX = 0;
const int SU_MAX_INDEX = 223;
const int32_t SU_NOT_USED = 0;
const int32_t SU_USED = 1;
extern const char SU_VER[];        // "TV"
extern const char VERSION_TEXT[];  // "TSYSTK05", also the tag of the page save files
const int32_t VER_NUMBER = 1280;

class StickersUsed : public CSerializable, public IValid {
 public:
  // The single object, made on the first call.
  static StickersUsed* Instance();

  void Serialize(Serializer& serializer) override;
  void DeSerialize(DeSerializer& deserializer) override;
  virtual ~StickersUsed();
  bool IsValid() const override;

  // False when the record could not be read and everything was started over.
  bool ReadStickersUsed();
  bool WriteStickersUsed();
  void SetStickerUsed(int stickerIndex);
  // The entry as stored, or -1 outside 0 to 223.
  int GetStickerUsed(int stickerIndex);
  int GetStickersLeft();
  void ClearStickersUsed();
  // Everything unused, the record rewritten, both page save files emptied.
  void RecoverStickersUsed();

  // What empties the page save files on recovery; play installs it (LinkPageFileClearing), until then
  // the page files are kept.
  typedef void (*PageFilesClearer)();
  static void SetPageFilesClearer(PageFilesClearer clear);

  static std::vector<int32_t> ms_Entries;
  static int32_t ms_StickersLeft;
  static std::string ms_FilePath;

 private:
  StickersUsed();

  static PageFilesClearer ms_pClearPageFiles;
};
