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

  // Reads the record and both page save files and brings them into agreement: the pages say which
  // stickers are used. A sticker on a page is used, a used sticker on no page is available again, a
  // sticker placed twice keeps its first place; what disagrees is rewritten, the pages first, and
  // each repair logged. False when the record could not be read (it is then rebuilt from the pages).
  bool ReadStickersUsed();
  // False (reported as the book not saved) when the record could not be written.
  bool WriteStickersUsed();
  // After the sticker's page has been saved.
  void SetStickerUsed(int stickerIndex);
  // The entry as stored, or -1 outside 0 to 223.
  int GetStickerUsed(int stickerIndex);
  int GetStickersLeft();
  void ClearStickersUsed();
  // Clear all in an order a kill cannot break: the mark is written before any page is emptied and
  // removed after both are; a start that finds it finishes the clearing. False: nothing may be cleared.
  bool BeginClearAll();
  void EndClearAll();
  // Whether a sticker's picture can be read; a sticker without one cannot stay on a page.
  static void SetPictureCheck(bool (*hasPicture)(int stickerIndex));

  static std::vector<int32_t> ms_Entries;
  static int32_t ms_StickersLeft;
  static std::string ms_FilePath;

 private:
  StickersUsed();
  bool ReadRecord();
  void BringIntoAgreement(bool recordRead);

  static bool (*ms_HasPicture)(int stickerIndex);
  bool m_bRecordHasRest;
};
