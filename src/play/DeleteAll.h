// Empties the page save files of both pages.
#pragma once

#include <string>

#include "app/Assert.h"

class CDeleteAll : public IValid {
 public:
  CDeleteAll();
  // True while an instance exists.
  bool IsValid() const override;
  virtual ~CDeleteAll();

  // Both page save files, page 0 first.
  void ClearPageFiles();
  // One page save file, by its name relative to the base directory.
  void ClearPageFile(const std::string& relativeName);
  // The page save header alone; write errors are swallowed.
  void WriteEmptyPageFile(const std::string& fullPath);

 private:
  static int ms_nInstances;
};

// Makes the stickers-used record empty both page save files when it starts over (called at start).
void LinkPageFileClearing();
