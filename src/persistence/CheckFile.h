// The check at start-up that every needed data file is there.
#pragma once

#include <cstdint>
#include <string>

class CCheckFile {
 public:
  // Checks the files under directory; stops at the first missing one.
  explicit CCheckFile(const std::string& directory);
  virtual ~CCheckFile();

  bool IsFileMissing() const;
  // The full path of the first missing file.
  const std::string& GetMissingFile() const;

 private:
  void CheckMissingFiles(const std::string& directory);

  int32_t m_nMissing;
  std::string m_MissingFile;
};
