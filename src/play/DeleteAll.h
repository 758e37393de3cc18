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

  // Both page save files, page 0 first; false when one could not be written.
  bool ClearPageFiles();
  // One page save file, by its name relative to the base directory.
  bool ClearPageFile(const std::string& relativeName);
  // The page save header alone, or no file when that cannot be written; false when a file stays.
  // A failure to write is reported as the book not saved.
  bool WriteEmptyPageFile(const std::string& fullPath);

 private:
  static int ms_nInstances;
};
