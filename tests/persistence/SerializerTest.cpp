/*
 * Writes small binary files with Serializer, reads them back with DeSerializer and compares bytes,
 * values and thrown texts. The format is a plain run of 4-byte little-endian longs and of strings
 * stored as a length and that many bytes. New content replaces the file when the Serializer
 * closes, by Close or by leaving its scope, so the tests keep it in an inner block and read the
 * file afterwards. Errors arrive as thrown const char* texts.
 */
#include <csignal>
#include <functional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PersistenceFixture.h"
#include "persistence/Serializer.h"

namespace {

class RecordFile : public PersistenceTest {
 protected:
  std::string path_ = InBase("record.bin");
};

TEST_F(RecordFile, EncodesLongsAndStringsLittleEndianWithoutPadding) {
  // Expected bytes that hold a zero need std::string's length argument, since a plain literal
  // would stop at the zero. 1280 is 0x500, so it is stored as 00 05 00 00.
  struct Case {
    std::function<void(Serializer&)> put;
    std::string bytes;
  } cases[] = {
      {[](Serializer& s) { s.PutLong(1280); }, std::string("\x00\x05\x00\x00", 4)},
      {[](Serializer& s) { s.PutLong(-1); }, "\xFF\xFF\xFF\xFF"},
      {[](Serializer& s) { s.PutString("TV"); }, std::string("\x02\x00\x00\x00TV", 6)},
      {[](Serializer& s) { s.PutString(""); }, std::string(4, '\0')},
      {[](Serializer& s) { s.PutString("TSYSTK05"); }, std::string("\x08\x00\x00\x00TSYSTK05", 12)},
      {[](Serializer& s) { s.PutString(std::string("a\0b", 3)); }, std::string("\x03\x00\x00\x00"
                                                                               "a\0b",
                                                                               7)},
  };
  for (const Case& c : cases) {
    {
      Serializer s(path_);
      c.put(s);
    }
    EXPECT_EQ(ReadBytes(path_), c.bytes);
  }
  {
    Serializer s(path_);
    s.PutLong(-1);
    s.PutString("");
    s.PutString("TSYSTK05");
    s.PutLong(INT32_MIN);
  }
  DeSerializer d(path_);
  EXPECT_EQ(d.GetLong(), -1);
  EXPECT_EQ(d.GetString(), "");
  EXPECT_EQ(d.GetString(), "TSYSTK05");
  EXPECT_EQ(d.GetLong(), INT32_MIN);
}

// Reading past what a file holds: every case ends in a thrown message text.
TEST_F(RecordFile, ShortAndDamagedFilesThrow) {
  // An empty file gives GetLong's text for a string too, because GetString starts by reading the
  // length as a long.
  const std::string kEof = "DeSerializer::GetLong: end of file";
  const std::string kBadLength = "DeSerializer::GetString: bad string length";
  struct Case {
    const char* what;
    std::string bytes;
    std::function<void(DeSerializer&)> reads;  // the reads that must succeed
    bool string;                               // the read that fails: GetString, else GetLong
    std::string message;
  } cases[] = {
      {"empty file, long", "", [](DeSerializer&) {}, false, kEof},
      {"empty file, string", "", [](DeSerializer&) {}, true, kEof},
      {"one long", Long(42), [](DeSerializer& d) { EXPECT_EQ(d.GetLong(), 42); }, false, kEof},
      {"three bytes", "abc", [](DeSerializer&) {}, false, kEof},
      {"last long cut", Long(7) + "ab", [](DeSerializer& d) { EXPECT_EQ(d.GetLong(), 7); }, false, kEof},
      {"length 5, 3 bytes follow", Long(5) + "abc", [](DeSerializer&) {}, true, kBadLength},
      {"negative length", Long(-2) + "abcdef", [](DeSerializer&) {}, true, kBadLength},
      {"huge length", Long(0x7FFFFFFF) + "abcdef", [](DeSerializer&) {}, true, kBadLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteBytes(path_, c.bytes);
    DeSerializer d(path_);
    c.reads(d);
    try {
      if (c.string)
        d.GetString();
      else
        d.GetLong();
      ADD_FAILURE() << "no exception";
    } catch (const char* message) {
      EXPECT_EQ(message, c.message);
    }
    // A failed read ends the file for good. After the length -2 six bytes are still unread, enough
    // for a long, and yet GetLong must report the end.
    try {
      d.GetLong();
      ADD_FAILURE() << "a read after the end";
    } catch (const char* message) {
      EXPECT_EQ(message, kEof) << "the end stays reported";
    }
  }
}

TEST_F(RecordFile, TagsCompareWithTheirLength) {
  for (const std::string tag : {"TSYSTK0", "TSYSTK05X", "TSYSTK05"}) {
    {
      Serializer s(path_);
      s.PutString(tag);
    }
    DeSerializer d(path_);
    EXPECT_EQ(d.GetString() == "TSYSTK05", tag == "TSYSTK05") << tag;
  }
}

TEST_F(RecordFile, OpenFailuresCarryThePath) {
  // The 1500-character name proves that the message holds the whole path and is not cut to a fixed
  // size.
  const std::string missing = InBase("no/such/" + std::string(1500, 'd') + ".sav");
  try {
    DeSerializer d(missing);
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_EQ(std::string(message), "DeSerializer::DeSerializer: unable to open: " + missing);
  }
  EXPECT_EQ(Log(), "") << "the reader logs nothing itself";

  const std::string noDirectory = Base() + "\\nodir\\page11.sav";
  try {
    Serializer s(noDirectory);
    ADD_FAILURE();
  } catch (const char* message) {
    EXPECT_STREQ(message, "Serializer::Serializer: couldn't open file");
  }
  EXPECT_EQ(LogLines(), std::vector<std::string>{"Serializer::Serializer: unable to open: " + noDirectory});
}

TEST_F(RecordFile, ReplacesTheWholeFileOnlyWhenClosedNormally) {
  WriteBytes(path_, "old content that is longer");
  {
    Serializer s(path_);
    s.PutLong(1);
    EXPECT_EQ(ReadBytes(path_), "old content that is longer") << "nothing replaced before the close";
    s.Close();
    EXPECT_EQ(ReadBytes(path_), Long(1)) << "Close makes it the file's content";
  }
  EXPECT_EQ(ReadBytes(path_), Long(1)) << "no old bytes behind a shorter content";

  try {
    // The int leaves the block while s is open, so the destructor runs during unwinding and has to
    // drop the new content instead of closing normally.
    Serializer s(path_);
    s.PutLong(2);
    throw 5;
  } catch (int) {
  }
  EXPECT_EQ(ReadBytes(path_), Long(1)) << "an exception leaves the old file whole";
  EXPECT_FALSE(Exists(path_ + ".tmp")) << "and no new file behind";
}

// A write error in the middle of a record (the file-size limit stands in for a full disk).
TEST_F(RecordFile, WriteErrorKeepsTheOldFile) {
  const std::string old = StickersRecord(std::vector<int32_t>(224, 1));
  WriteBytes(path_, old);
  // The limit holds for a whole process, so it is set in a child and the parent can go on writing.
  pid_t pid = fork();
  if (pid == 0) {
    // Left at its default, SIGXFSZ would kill the child at the limit; ignored, the write fails
    // with an error instead.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {100, 100};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string thrown;
    try {
      Serializer s(path_);
      // 300 longs are 1200 bytes against a limit of 100, so the error has to come out of a PutLong
      // and not just at the close.
      for (int i = 0; i < 300; ++i) s.PutLong(i);
    } catch (const char* message) {
      thrown = message;
    }
    // _exit ends the child without running the test program's exit work a second time; the status
    // carries the result to the parent.
    _exit(thrown == "Serializer::PutLong: file write failed" ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "PutLong reports the failed write";
  EXPECT_EQ(ReadBytes(path_), old);
  EXPECT_FALSE(Exists(path_ + ".tmp"));
}

}  // namespace
