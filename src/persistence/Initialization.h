// The options file "options05.dta": whether the new-sticker help is still to be shown.
#pragma once

#include <cstdint>
#include <string>

#include "persistence/Serializer.h"

class CInitialization : public CSerializable {
 public:
  // Sets the help flag to 1, then reads the options file in directory.
  explicit CInitialization(const std::string& directory);
  // Touches nothing; for writing the options again.
  CInitialization();

  void Serialize(Serializer& serializer) override;
  void DeSerialize(DeSerializer& deserializer) override;
  virtual ~CInitialization();
  // Failures are swallowed.
  virtual void WriteOptions();
  // On any failure the file is written anew from the current values.
  virtual void ReadOptions();

  // Non-zero: show the new-sticker help at the next sticker press.
  static int32_t ms_ShowNewStickerHelp;
  static std::string ms_FilePath;
};
