/*
 * Tracks which stickers are in use, in static memory and in a record file, and makes that record
 * follow the two page save files. ReadStickersUsed loads the record, then BringIntoAgreement
 * repairs the pages and recomputes every entry from them. Afterwards SetStickerUsed and
 * ClearStickersUsed change the entries and the count together and write the record at once.
 * BeginClearAll and EndClearAll bracket a clear all with a mark file, so that the next start can
 * finish one that was interrupted.
 */
#include "persistence/StickersUsed.h"

#include "persistence/FileManager.h"
#include "persistence/FileNames.h"
#include "persistence/PageFile.h"
#include "persistence/SaveFailure.h"

// These checks name the line numbers their texts have always carried.
#define ASSERT_AT(f, line)                    \
  do {                                        \
    if (!(f)) DoAssert(#f, __FILE__, (line)); \
  } while (0)

const char SU_VER[] = "TV";
const char VERSION_TEXT[] = "TSYSTK05";

// Entry i belongs to sticker i, and ms_StickersLeft must equal the number of entries that are not
// SU_USED; code that changes one has to change the other.
std::vector<int32_t> StickersUsed::ms_Entries(NUMBEROFSTICKERGRAPHICS, SU_NOT_USED);
int32_t StickersUsed::ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
std::string StickersUsed::ms_FilePath;
bool (*StickersUsed::ms_HasPicture)(int stickerIndex) = nullptr;

// The object is made at the first call, and its constructor fixes the record's path. The base
// directory must therefore be set before that call; a later change would not reach ms_FilePath.
StickersUsed* StickersUsed::Instance() {
  static StickersUsed instance;
  return &instance;
}

StickersUsed::StickersUsed() : m_bRecordHasRest(false) {
  WriteLog("StickersUsed::StickersUsed ctor");
  CFileManager fileManager(true);
  fileManager.MakePath(ms_FilePath, g_PageSaveNames[2]);
}

StickersUsed::~StickersUsed() {}

bool StickersUsed::IsValid() const {
  return ms_Entries.size() == static_cast<size_t>(NUMBEROFSTICKERGRAPHICS) && !ms_FilePath.empty();
}

// The result says only whether the record could be read. The agreement runs either way, so the
// entries and the count are usable after false too.
bool StickersUsed::ReadStickersUsed() {
  const bool recordRead = ReadRecord();
  BringIntoAgreement(recordRead);
  return recordRead;
}

bool StickersUsed::ReadRecord() {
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
    // A record cut short throws from here with the entries partly filled. That does no harm,
    // because the agreement overwrites all of them when the record was not read.
    DeSerialize(deserializer);
    m_bRecordHasRest = deserializer.GetRemaining() > 0;
    return true;
  } catch (const char* message) {
    WriteLog("StickersUsed::ReadStickersUsed: catch: %s", message);
  } catch (...) {
    WriteLog("StickersUsed::ReadStickersUsed: catch(...)");
  }
  return false;
}

// Must be set before ReadStickersUsed to have an effect, since the agreement is where it is asked.
// While it is null no sticker is removed for lack of a picture.
void StickersUsed::SetPictureCheck(bool (*hasPicture)(int stickerIndex)) { ms_HasPicture = hasPicture; }

// Works in three stages: the pages are read, cleaned and rewritten where needed; the mark of a
// clear all is removed; then the entries and the count are rebuilt from pageOf. The record is
// written last, and only if it differs.
void StickersUsed::BringIntoAgreement(bool recordRead) {
  std::string markPath;
  CFileManager::MakePath(markPath, g_ClearAllMarkName);
  const DWORD mark = GetFileAttributesA(markPath.c_str());
  // Only a plain file counts as the mark; its content is not looked at.
  const bool clearing = mark != INVALID_FILE_ATTRIBUTES && !(mark & FILE_ATTRIBUTE_DIRECTORY);
  if (clearing) WriteLog("StickersUsed: a clear all was under way: it is finished");

  // The pages first: they are the truth, and the record follows them.
  std::vector<int> pageOf(NUMBEROFSTICKERGRAPHICS, -1);
  bool pagesWritten = true;
  // Page 0 goes first, so a sticker found on both pages stays on page 0. Within one page the
  // lowest record in the stack wins.
  for (int page = 0; page < 2; ++page) {
    const char* name = g_PageSaveNames[page];
    std::string path;
    CFileManager::MakePath(path, name);
    PageFileContent content = ReadPageFile(path);
    bool rewrite = false;
    // A page that cannot be opened holds no sticker this run can show: cleared as it is.
    if (clearing && content.state != PageFileState::Unreadable) {
      // The empty content takes the place of whatever was read, damage included, and the Read case
      // below then asks for the page to be rewritten.
      content = PageFileContent();
      content.state = PageFileState::Read;
    }
    switch (content.state) {
      case PageFileState::Read:
        rewrite = clearing;
        break;
      case PageFileState::Missing:
        WriteLog("StickersUsed: %s is missing: written empty", name);
        rewrite = true;
        break;
      case PageFileState::Unreadable:
        // The file is not rewritten, so its content is left for a later run. Meanwhile its
        // stickers count as available unless the other page holds them.
        WriteLog("StickersUsed: %s cannot be read: its stickers are left out", name);
        break;
      case PageFileState::Damaged:
        WriteLog("StickersUsed: %s is damaged: written empty", name);
        rewrite = true;
        break;
    }
    if (content.hasRest) {
      WriteLog("StickersUsed: %s: what follows sticker record %i is not whole: removed", name,
               static_cast<int>(content.records.size()));
      rewrite = true;
    }
    std::vector<PageRecord> kept;
    for (const PageRecord& r : content.records) {
      // This test must come first, because the next one uses the number as an index into pageOf.
      if (r.number < SU_MIN_INDEX || r.number > SU_MAX_INDEX) {
        WriteLog("StickersUsed: %s: no sticker has the number %i: removed", name, r.number);
      } else if (pageOf[r.number] >= 0) {
        WriteLog("StickersUsed: %s: sticker %i is already on page %i: this place removed", name, r.number,
                 pageOf[r.number]);
      } else if (ms_HasPicture && !ms_HasPicture(r.number)) {
        WriteLog("StickersUsed: %s: sticker %i has no picture: removed", name, r.number);
      } else {
        pageOf[r.number] = page;
        // Kept records stay in file order, which is the stack order. If page 0 holds 5, 9, 5, then
        // 5 and 9 are kept and a 9 on page 1 is removed later.
        kept.push_back(r);
        // Skips the line that asks for a rewrite, which only a removed record may reach.
        continue;
      }
      rewrite = true;
    }
    if (rewrite && !WritePageFile(path, kept)) pagesWritten = false;
  }
  // If a page could not be written the mark stays, and the next start clears again.
  if (clearing && pagesWritten && !DeleteFileA(markPath.c_str())) ReportSaveFailure(markPath);

  bool recordChanged = !recordRead || m_bRecordHasRest;
  if (!recordRead)
    WriteLog("StickersUsed: the record is rebuilt from the pages");
  else if (m_bRecordHasRest)
    WriteLog("StickersUsed: the record has bytes after its entries: written anew");
  m_bRecordHasRest = false;
  // The count loaded with the record is dropped and counted afresh from the pages.
  ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
  for (int i = 0; i < NUMBEROFSTICKERGRAPHICS; ++i) {
    const int32_t entry = pageOf[i] >= 0 ? SU_USED : SU_NOT_USED;
    if (entry == SU_USED) --ms_StickersLeft;
    // After a failed read the old entries mean nothing, so they are replaced without a log line
    // for each sticker.
    if (!recordRead || ms_Entries[i] == entry) {
      ms_Entries[i] = entry;
      continue;
    }
    if (ms_Entries[i] != SU_USED && ms_Entries[i] != SU_NOT_USED)
      WriteLog("StickersUsed: sticker %i had the entry %i: now %i", i, ms_Entries[i], entry);
    else if (entry == SU_USED)
      WriteLog("StickersUsed: sticker %i is on page %i: used", i, pageOf[i]);
    else
      WriteLog("StickersUsed: sticker %i is on no page: available again", i);
    ms_Entries[i] = entry;
    recordChanged = true;
  }
  if (recordChanged) WriteStickersUsed();
}

// Call this before the first page is emptied: from the moment the mark exists, a new start
// finishes the clearing. If it returns false, an interruption midway may go unnoticed at the next
// start.
bool StickersUsed::BeginClearAll() {
  std::string markPath;
  CFileManager::MakePath(markPath, g_ClearAllMarkName);
  try {
    Serializer serializer(markPath);
    serializer.PutString(VERSION_TEXT);
    serializer.PutLong(VER_NUMBER);
    serializer.Close();
    return true;
  } catch (const char* message) {
    WriteLog("StickersUsed::BeginClearAll: %s", message);
  } catch (...) {
    WriteLog("StickersUsed::BeginClearAll: catch(...)");
  }
  ReportSaveFailure(markPath);
  return false;
}

// Call this only when the emptied pages are on disk. A mark left behind makes the next start empty
// the pages again, along with stickers placed since.
void StickersUsed::EndClearAll() {
  std::string markPath;
  CFileManager::MakePath(markPath, g_ClearAllMarkName);
  if (!DeleteFileA(markPath.c_str())) ReportSaveFailure(markPath);
}

void StickersUsed::DeSerialize(DeSerializer& deserializer) {
  ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
  // The file does not say how many entries follow, so exactly as many longs are read as ms_Entries
  // holds.
  for (auto intIterator = ms_Entries.begin(); intIterator != ms_Entries.end(); ++intIterator) {
    // Other values are healed by the agreement with the pages.
    *intIterator = deserializer.GetLong();
    if (*intIterator == SU_USED) --ms_StickersLeft;
  }
  ASSERT_AT(ms_StickersLeft >= 0 && ms_StickersLeft <= NUMBEROFSTICKERGRAPHICS, 236);
  WriteLog("StickersUsed::DeSerialize: ms_StickersLeft %i", ms_StickersLeft);
}

// The order of the header must match ReadRecord: SU_VER, VERSION_TEXT, VER_NUMBER, then the
// entries. A failed write leaves the values in memory as they are.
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
  ReportSaveFailure(ms_FilePath);
  return false;
}

void StickersUsed::Serialize(Serializer& serializer) {
  for (int32_t entry : ms_Entries) serializer.PutLong(entry);
}

void StickersUsed::SetStickerUsed(int stickerIndex) {
  ASSERT_AT(stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX, 274);
  // Tested again after the assertion, so an index out of range cannot reach the vector even if
  // DoAssert returns.
  if (stickerIndex < SU_MIN_INDEX || stickerIndex > SU_MAX_INDEX) {
    WriteLog("StickersUsed::SetStickerUsed: out of range: %i", stickerIndex);
    return;
  }
  // A sticker already counted as used is not counted twice.
  if (ms_Entries[stickerIndex] != SU_USED) --ms_StickersLeft;
  ms_Entries[stickerIndex] = SU_USED;
  // Written after every sticker, so the file does not wait for the program to end.
  WriteStickersUsed();
}

// Gives the raw entry, or -1 for an index out of range.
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

// Clears the record only. The page files must be emptied as well, or the agreement at the next
// start marks their stickers as used again.
void StickersUsed::ClearStickersUsed() {
  ms_Entries.assign(NUMBEROFSTICKERGRAPHICS, SU_NOT_USED);
  ms_StickersLeft = NUMBEROFSTICKERGRAPHICS;
  WriteStickersUsed();
}
