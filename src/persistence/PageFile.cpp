/*
 * Turns a page save file into a list of records with a state, and a list of records back into a
 * file. Reading reports trouble through the state, hasRest and problem, and keeps the whole
 * records found before it. Writing reports trouble through its result and ReportSaveFailure.
 */
#include "persistence/PageFile.h"

#include "app/Assert.h"
#include "persistence/SaveFailure.h"
#include "persistence/Serializer.h"
#include "persistence/StickersUsed.h"
#include "win32.h"

PageFileContent ReadPageFile(const std::string& path) {
  PageFileContent content;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return content;
  // The state is set ahead of each step to what a failure of that step would mean, so an exception
  // leaves the right one behind.
  content.state = PageFileState::Unreadable;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return content;
  try {
    DeSerializer in(path);
    content.state = PageFileState::Damaged;
    if (in.GetString() != VERSION_TEXT) throw "page save file: the tag is wrong";
    if (in.GetLong() != VER_NUMBER) throw "page save file: the version is wrong";
    content.state = PageFileState::Read;
    while (true) {
      PageRecord r;
      // The first long of a record may be the end of the file; any later one cuts the record.
      try {
        r.number = in.GetLong();
      } catch (...) {
        break;
      }
      // True only while the other four longs are being read. A file cut inside its third record
      // therefore ends with two records and hasRest set.
      content.hasRest = true;
      r.x = in.GetLong();
      r.y = in.GetLong();
      r.depth = in.GetLong();
      r.flipped = in.GetLong();
      content.hasRest = false;
      // Tested after a whole extra record has been read, so a page that holds exactly the maximum
      // is not taken for damaged.
      if (content.records.size() == static_cast<size_t>(NUMBEROFSTICKERGRAPHICS)) {
        content.hasRest = true;
        break;
      }
      content.records.push_back(r);
    }
  } catch (const char* message) {
    content.problem = message;
  } catch (...) {
    content.problem = "ReadPageFile: read failed";
  }
  if (content.hasRest && content.records.size() == static_cast<size_t>(NUMBEROFSTICKERGRAPHICS))
    content.problem = "ReadPageFile: more records than stickers, the rest is ignored";
  return content;
}

bool WritePageFile(const std::string& path, const std::vector<PageRecord>& records) {
  try {
    Serializer out(path);
    out.PutString(VERSION_TEXT);
    out.PutLong(VER_NUMBER);
    for (const PageRecord& r : records) {
      out.PutLong(r.number);
      out.PutLong(r.x);
      out.PutLong(r.y);
      out.PutLong(r.depth);
      out.PutLong(r.flipped);
    }
    // The old file is replaced only here, so success must not be reported earlier.
    out.Close();
    return true;
  } catch (const char* message) {
    WriteLog("%s", message);
  } catch (...) {
    WriteLog("WritePageFile: catch(...)");
  }
  ReportSaveFailure(path);
  return false;
}
