/*
 * Runs StickersUsed on real files and checks that the table in memory, the count of stickers left
 * and the record file page00.sav agree with page11.sav and page12.sav, which hold the stickers
 * stuck on pages 0 and 1. Where they disagree the pages win: ReadStickersUsed loads the record,
 * checks the pages, mends the table from them and writes the result back. The table and the count
 * are static and outlive a test, so SetUp writes fresh pages and resets the hooks, and a test that
 * needs a known table clears or reads it first.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/SaveFailure.h"
#include "persistence/StickersUsed.h"
#include "tsy_test.h"

namespace {

const std::string kSource = "src/persistence/StickersUsed.cpp";

// The expected text holds the line number that the assertion reports, so the numbers passed in
// must change together with it.
std::string BoxText(int line, const std::string& expression) {
  return "at line " + std::to_string(line) + " in file " + kSource + ": \"" + expression + "\": OK to continue.";
}

std::vector<std::string> BoxTexts() {
  std::vector<std::string> texts;
  for (const auto& box : tsy::test::MessageBoxes()) texts.push_back(box.text);
  return texts;
}

class StickersUsedTest : public PersistenceTest {
 protected:
  void SetUp() override {
    su_ = StickersUsed::Instance();
    PersistenceTest::SetUp();
    ResetSaveFailures();
    StickersUsed::SetPictureCheck(nullptr);
    // Sticker 3 on page 0, sticker 40 on page 1.
    WriteBytes(page11_, page11Bytes_);
    WriteBytes(page12_, page12Bytes_);
  }
  void TearDown() override {
    StickersUsed::SetPictureCheck(nullptr);
    PersistenceTest::TearDown();
  }
  // The table, the count and the record file all say exactly these stickers are used.
  void ExpectUsed(const std::vector<int>& used) {
    // The count follows from used.size(), so a list must not name a sticker twice: {3, 40} gives
    // 224 - 2 = 222.
    std::vector<int32_t> entries(224, 0);
    for (int i : used) entries[i] = 1;
    EXPECT_EQ(StickersUsed::ms_Entries, entries);
    EXPECT_EQ(StickersUsed::ms_StickersLeft, 224 - static_cast<int>(used.size()));
    EXPECT_EQ(ReadBytes(record_), StickersRecord(entries));
  }
  // A page is the header from EmptyPage followed by records of five longs, 20 bytes each, with the
  // sticker's number first and its place next.
  static std::string Record(int n, int x = 10, int y = 20) { return Long(n) + Long(x) + Long(y) + Long(11) + Long(0); }

  StickersUsed* su_ = nullptr;
  const std::string record_ = InBase("save005/page00.sav");
  const std::string page11_ = InBase("save005/page11.sav");
  const std::string page12_ = InBase("save005/page12.sav");
  const std::string page11Bytes_ = EmptyPage() + Record(3);
  const std::string page12Bytes_ = EmptyPage() + Record(40);
};

TEST_F(StickersUsedTest, FirstRunWritesAFreshRecordAndEmptyPages) {
  for (const std::string& path : {record_, page11_, page12_}) std::filesystem::remove(path);
  EXPECT_TRUE(su_->IsValid());
  EXPECT_EQ(StickersUsed::ms_FilePath, Base() + "\\save005\\page00.sav");
  // False means that the record itself could not be used; a record that is read and then mended
  // gives true.
  EXPECT_FALSE(su_->ReadStickersUsed());
  ExpectUsed({});
  const std::string record = ReadBytes(record_);
  ASSERT_EQ(record.size(), 918u);
  // The header takes 4 + 2 bytes for TV, 4 + 8 for the tag and 4 for 1280, together 22. With 224
  // entries of 4 bytes the file has 22 + 896 = 918.
  EXPECT_EQ(record.substr(0, 22), std::string("\x02\x00\x00\x00TV\x08\x00\x00\x00TSYSTK05\x00\x05\x00\x00", 22));
  EXPECT_EQ(ReadBytes(page11_), EmptyPage());
  EXPECT_EQ(ReadBytes(page12_), EmptyPage());
  EXPECT_EQ(LogLines(), (std::vector<std::string>{
                            "StickersUsed::ReadStickersUsed: catch: DeSerializer::DeSerializer: unable to open: " +
                                StickersUsed::ms_FilePath,
                            "StickersUsed: \\save005\\page11.sav is missing: written empty",
                            "StickersUsed: \\save005\\page12.sav is missing: written empty",
                            "StickersUsed: the record is rebuilt from the pages",
                        }));
}

TEST_F(StickersUsedTest, StickingWritesTheRecordAtOnce) {
  su_->ClearStickersUsed();
  su_->SetStickerUsed(30);
  const std::string record = ReadBytes(record_);
  ASSERT_EQ(record.size(), 918u);
  // Entry 30 starts at 22 + 30 * 4 = 142, and the four bytes before it are entry 29, which stays
  // 0.
  EXPECT_EQ(record.substr(142, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(record.substr(138, 4), std::string(4, '\0'));
  EXPECT_EQ(su_->GetStickerUsed(30), 1);
  EXPECT_EQ(su_->GetStickersLeft(), 223);
  su_->SetStickerUsed(30);
  EXPECT_EQ(su_->GetStickersLeft(), 223) << "a used sticker is not counted twice";
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());
}

TEST_F(StickersUsedTest, ARecordThatAgreesWithThePagesIsTakenAsItIs) {
  std::vector<int32_t> entries(224, 0);
  entries[3] = entries[40] = 1;
  WriteBytes(record_, StickersRecord(entries));
  EXPECT_TRUE(su_->ReadStickersUsed());
  ExpectUsed({3, 40});
  EXPECT_EQ(ReadBytes(page11_), page11Bytes_);
  EXPECT_EQ(ReadBytes(page12_), page12Bytes_);
  EXPECT_EQ(LogLines(), std::vector<std::string>{"StickersUsed::DeSerialize: ms_StickersLeft 222"});
}

// A record that is not exactly what the program writes is rebuilt from the pages, which stay.
TEST_F(StickersUsedTest, DamagedRecordsAreRebuiltFromThePages) {
  const std::string head = Str("TV") + Str("TSYSTK05") + Long(1280);
  // With 223 whole entries and a piece of the last one, the read of the 224th long runs into the
  // end of the file.
  std::string entries223;
  for (int i = 0; i < 223; ++i) entries223 += Long(1);
  const std::string prefix = "StickersUsed::ReadStickersUsed: catch: ";
  struct Case {
    const char* what;
    std::string bytes;
    std::string logged;
  } cases[] = {
      {"first string not TV", Str("TX") + Str("TSYSTK05") + Long(1280),
       prefix + "StickersUsed::ReadStickersUsed: SU_VER is wrong: TX"},
      {"long first string", Str(std::string(300, 'v')) + Str("TSYSTK05"),
       prefix + "StickersUsed::ReadStickersUsed: SU_VER is wrong: " + std::string(300, 'v')},
      {"tag one short", Str("TV") + Str("TSYSTK0") + Long(1280),
       prefix + "StickersUsed::ReadStickersUsed: VERSION_TEXT is wrong: TSYSTK0"},
      {"version 1281", Str("TV") + Str("TSYSTK05") + Long(1281),
       prefix + "StickersUsed::ReadStickersUsed: VER_NUMBER is wrong: TSYSTK05"},
      {"100 entries", StickersRecord(std::vector<int32_t>(100, 1)), prefix + "DeSerializer::GetLong: end of file"},
      {"last entry cut short", head + entries223 + "\x01\x00", prefix + "DeSerializer::GetLong: end of file"},
      {"empty file", "", prefix + "DeSerializer::GetLong: end of file"},
      {"string length past the end", Long(1000000) + "TV", prefix + "DeSerializer::GetString: bad string length"},
      {"random bytes", std::string("\x93\x11\xfe\x07\x00\x41\x42\x43\xff\xff\xff\x7f\x01", 13),
       prefix + "DeSerializer::GetString: bad string length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh log for each case keeps the exact comparison of LogLines free of the lines of
    // earlier cases.
    std::filesystem::remove(InBase("log.txt"));
    WriteBytes(record_, c.bytes);
    EXPECT_FALSE(su_->ReadStickersUsed());
    ExpectUsed({3, 40});
    EXPECT_EQ(ReadBytes(page11_), page11Bytes_);
    EXPECT_EQ(ReadBytes(page12_), page12Bytes_);
    EXPECT_EQ(LogLines(), (std::vector<std::string>{c.logged, "StickersUsed: the record is rebuilt from the pages"}));
  }
  // A directory in the record's place: rebuilt in memory, and the failure to write it reported.
  std::filesystem::remove(record_);
  // A directory can be neither read nor replaced as a file, so the table comes out right while the
  // write fails. ExpectUsed would also compare the file and does not fit here.
  std::filesystem::create_directory(record_);
  EXPECT_FALSE(su_->ReadStickersUsed());
  EXPECT_EQ(StickersUsed::ms_StickersLeft, 222);
  EXPECT_EQ(FirstSaveFailure(), StickersUsed::ms_FilePath);
  std::filesystem::remove(record_);
}

// Each disagreement between the record and the pages is mended towards the pages, one log line each.
TEST_F(StickersUsedTest, TheRecordFollowsThePages) {
  std::vector<int32_t> entries(224, 0);
  entries[5] = 2;   // neither 0 nor 1, on no page
  entries[6] = 1;   // used, on no page
  entries[7] = -1;  // neither, but on page 1
  entries[40] = 1;  // agrees
  WriteBytes(record_, StickersRecord(entries));
  WriteBytes(page12_, EmptyPage() + Record(40) + Record(7));
  EXPECT_TRUE(su_->ReadStickersUsed());
  ExpectUsed({3, 7, 40});
  EXPECT_TRUE(tsy::test::MessageBoxes().empty()) << "no assertion";
  EXPECT_EQ(ReadBytes(page11_), page11Bytes_) << "pages that agree are not rewritten";
  const std::vector<std::string> lines = LogLines();
  // The first line is the one DeSerialize logs for the record it read. The mending lines follow in
  // the order of the sticker numbers, not of the pages.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
            (std::vector<std::string>{
                "StickersUsed: sticker 3 is on page 0: used",
                "StickersUsed: sticker 5 had the entry 2: now 0",
                "StickersUsed: sticker 6 is on no page: available again",
                "StickersUsed: sticker 7 had the entry -1: now 1",
            }));
}

// Damaged pages: every sticker whose record survives is kept, once, and the record agrees.
TEST_F(StickersUsedTest, DamagedPagesKeepEveryWholeRecord) {
  const std::string head = EmptyPage();
  struct Case {
    const char* what;
    std::string page11, page12;  // "" with missing11: no file
    bool missing11;
    std::vector<int> used;
    std::string after11, after12;
    std::vector<std::string> logged;
  } cases[] = {
      {"cut inside a record",
       head + Record(3) + Record(4).substr(0, 7),
       head + Record(40),
       false,
       {3, 40},
       head + Record(3),
       head + Record(40),
       {"StickersUsed: \\save005\\page11.sav: what follows sticker record 1 is not whole: removed"}},
      {"cut inside the header",
       head.substr(0, 10),
       head + Record(40),
       false,
       {40},
       head,
       head + Record(40),
       {"StickersUsed: \\save005\\page11.sav is damaged: written empty"}},
      {"random bytes",
       std::string("\xde\xad\xbe\xef\x01\x02\x03", 7),
       head + Record(40),
       false,
       {40},
       head,
       head + Record(40),
       {"StickersUsed: \\save005\\page11.sav is damaged: written empty"}},
      {"missing",
       "",
       head + Record(40),
       true,
       {40},
       head,
       head + Record(40),
       {"StickersUsed: \\save005\\page11.sav is missing: written empty"}},
      {"twice on one page: the first place stays",
       head + Record(3, 1, 1) + Record(3, 2, 2),
       head,
       false,
       {3},
       head + Record(3, 1, 1),
       head,
       {"StickersUsed: \\save005\\page11.sav: sticker 3 is already on page 0: this place removed"}},
      {"on both pages: page 0 keeps it",
       head + Record(40, 1, 1),
       head + Record(40) + Record(41),
       false,
       {40, 41},
       head + Record(40, 1, 1),
       head + Record(41),
       {"StickersUsed: \\save005\\page12.sav: sticker 40 is already on page 0: this place removed"}},
      {"numbers outside the table",
       head + Record(224) + Record(3) + Record(-5),
       head + Record(40),
       false,
       {3, 40},
       head + Record(3),
       head + Record(40),
       {"StickersUsed: \\save005\\page11.sav: no sticker has the number 224: removed",
        "StickersUsed: \\save005\\page11.sav: no sticker has the number -5: removed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int32_t> entries(224, 0);
    // The record claims 3, 4, 40 and 41 in each case, so a sticker whose page record is lost has
    // to be taken back out of the table. In the first case sticker 4 has 7 of its 20 bytes left:
    // it goes, and 3 and 40 stay.
    for (int i : {3, 4, 40, 41}) entries[i] = 1;
    WriteBytes(record_, StickersRecord(entries));
    // SetUp or an earlier case has left a page here, and the missing case would read that one.
    std::filesystem::remove(page11_);
    if (!c.missing11) WriteBytes(page11_, c.page11);
    WriteBytes(page12_, c.page12);
    std::filesystem::remove(InBase("log.txt"));
    EXPECT_TRUE(su_->ReadStickersUsed());
    ExpectUsed(c.used);
    EXPECT_EQ(ReadBytes(page11_), c.after11);
    EXPECT_EQ(ReadBytes(page12_), c.after12);
    const std::vector<std::string> lines = LogLines();
    // More lines may follow, such as those for stickers that are now on no page, so the test
    // compares just the lines right after the first.
    ASSERT_GE(lines.size(), 1 + c.logged.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.begin() + 1 + c.logged.size()), c.logged);
  }
}

TEST_F(StickersUsedTest, AStickerWithoutAPictureLeavesItsPage) {
  std::filesystem::remove(record_);
  // The check is asked with a sticker's number, and false drops that sticker from its page. It
  // stays set until TearDown puts nullptr back, so it does not reach the next test.
  StickersUsed::SetPictureCheck([](int index) { return index != 3; });
  WriteBytes(page11_, EmptyPage() + Record(3) + Record(4));
  EXPECT_FALSE(su_->ReadStickersUsed());
  ExpectUsed({4, 40});
  EXPECT_EQ(ReadBytes(page11_), EmptyPage() + Record(4));
  EXPECT_EQ(LogLines().at(1), "StickersUsed: \\save005\\page11.sav: sticker 3 has no picture: removed");
}

// A page that cannot be opened is not rewritten: its stickers are left out of this run.
TEST_F(StickersUsedTest, APageThatCannotBeOpenedIsLeftAlone) {
  std::filesystem::remove(record_);
  std::filesystem::remove(page12_);
  // The name exists but cannot be read as a page, which differs from a missing file: that one
  // would be written empty. Sticker 40 is on this page, so the rebuilt record goes without it.
  std::filesystem::create_directory(page12_);
  EXPECT_FALSE(su_->ReadStickersUsed());
  ExpectUsed({3});
  EXPECT_TRUE(std::filesystem::is_directory(page12_));
  EXPECT_EQ(LogLines().at(1), "StickersUsed: \\save005\\page12.sav cannot be read: its stickers are left out");
  std::filesystem::remove(page12_);
}

// The clear-all mark: a start that finds it finishes the clearing; without it nothing is cleared.
TEST_F(StickersUsedTest, AnInterruptedClearAllIsFinishedAtTheStart) {
  const std::string mark = InBase("save005/clearall.sav");
  std::vector<int32_t> entries(224, 0);
  entries[3] = 1;
  WriteBytes(record_, StickersRecord(entries));  // page 0 already emptied, page 1 not yet
  WriteBytes(page11_, EmptyPage());
  // BeginClearAll creates the mark and leaves the pages as they are, as the last part of this test
  // shows. Here sticker 40 is still on page 1 and 3 is still in the record, and the read must
  // remove both.
  ASSERT_TRUE(su_->BeginClearAll());
  EXPECT_TRUE(Exists(mark));
  EXPECT_TRUE(su_->ReadStickersUsed());
  ExpectUsed({});
  EXPECT_EQ(ReadBytes(page11_), EmptyPage());
  EXPECT_EQ(ReadBytes(page12_), EmptyPage());
  EXPECT_FALSE(Exists(mark));
  EXPECT_EQ(LogLines().at(1), "StickersUsed: a clear all was under way: it is finished");

  // A directory in a page's place does not keep the mark: the next start clears nothing more.
  std::filesystem::remove(page12_);
  std::filesystem::create_directory(page12_);
  // Sticker 3 comes back so that there is something to clear. Page 1 cannot be written, and the
  // mark must still go, or each later start would clear the book again.
  WriteBytes(page11_, page11Bytes_);
  ASSERT_TRUE(su_->BeginClearAll());
  su_->ReadStickersUsed();
  EXPECT_FALSE(Exists(mark));
  ExpectUsed({});
  std::filesystem::remove(page12_);

  // Page 0 was emptied above, so after a begin and an end with no clearing between them the read
  // finds sticker 40 alone and takes it from the page.
  WriteBytes(page12_, page12Bytes_);
  ASSERT_TRUE(su_->BeginClearAll());
  su_->EndClearAll();
  EXPECT_FALSE(Exists(mark));
  su_->ReadStickersUsed();
  ExpectUsed({40});
}

TEST_F(StickersUsedTest, IndicesOutOfRangeAreReported) {
  su_->ClearStickersUsed();
  const std::string before = ReadBytes(record_);
  const std::string getCheck = BoxText(309, "stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX");
  // 224 is the first number past the table and -1 the first before it. The getter returns -1 for
  // both, which is neither the 1 of a used sticker nor the 0 of a free one.
  for (int index : {224, -1}) {
    tsy::test::ResetMessageBoxes();
    std::filesystem::remove(InBase("log.txt"));
    EXPECT_EQ(su_->GetStickerUsed(index), -1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{getCheck});
    EXPECT_EQ(LogLines().back(), "StickersUsed::GetStickerUsed: out of range: " + std::to_string(index));
  }
  tsy::test::ResetMessageBoxes();
  // The setter must give up before it touches the count or the file, as the last two checks prove.
  su_->SetStickerUsed(224);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{BoxText(274, "stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX")});
  EXPECT_EQ(LogLines().back(), "StickersUsed::SetStickerUsed: out of range: 224");
  EXPECT_EQ(ReadBytes(record_), before) << "nothing written";
  EXPECT_EQ(su_->GetStickersLeft(), 224);
}

TEST_F(StickersUsedTest, CountOutsideItsRangeIsReported) {
  // One more than the 224 stickers: the getter reports it and still returns it unchanged. The
  // count is static, so it is set back to 224 at the end for the tests that follow.
  StickersUsed::ms_StickersLeft = 225;
  EXPECT_EQ(su_->GetStickersLeft(), 225);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{
                            BoxText(109, "ms_StickersLeft >= 0 && ms_StickersLeft <= NUMBEROFSTICKERGRAPHICS")});
  StickersUsed::ms_StickersLeft = 224;
}

TEST_F(StickersUsedTest, ClearAllFreesEverySticker) {
  su_->ClearStickersUsed();
  for (int i : {1, 50, 200}) su_->SetStickerUsed(i);
  EXPECT_EQ(su_->GetStickersLeft(), 221);
  su_->ClearStickersUsed();
  EXPECT_EQ(su_->GetStickersLeft(), 224);
  EXPECT_EQ(ReadBytes(record_), StickersRecord(std::vector<int32_t>(224, 0)));
}

TEST_F(StickersUsedTest, AFailedWriteIsLoggedAndTheTableKept) {
  su_->ClearStickersUsed();
  // With the folder renamed the record cannot be opened, while log.txt lies outside it and stays
  // writable. SetStickerUsed and WriteStickersUsed both try to write, and the checks read the
  // lines of the first try.
  std::filesystem::rename(InBase("save005"), InBase("save005.away"));
  std::filesystem::remove(InBase("log.txt"));
  su_->SetStickerUsed(7);
  EXPECT_FALSE(su_->WriteStickersUsed());
  std::filesystem::rename(InBase("save005.away"), InBase("save005"));
  // Sticker 7 stays used in memory although the file still says 0, so a later write that succeeds
  // can save it.
  EXPECT_EQ(su_->GetStickerUsed(7), 1);
  EXPECT_EQ(su_->GetStickersLeft(), 223);
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Serializer::Serializer: unable to open: " + StickersUsed::ms_FilePath);
  EXPECT_EQ(lines[1], "catch: Serializer::Serializer: couldn't open file");
  EXPECT_EQ(ReadBytes(record_), StickersRecord(std::vector<int32_t>(224, 0))) << "the last good record stays";
  EXPECT_EQ(lines.at(2), "The book cannot be saved: " + StickersUsed::ms_FilePath);
  EXPECT_EQ(FirstSaveFailure(), StickersUsed::ms_FilePath);
}

// The handler hears of the first failure of a run only; every failure is logged.
TEST_F(StickersUsedTest, OnlyTheFirstFailureOfARunIsShown) {
  // The lambda captures nothing, so the list it fills is static, and clear() empties it in case
  // the test runs again in the same process.
  static std::vector<std::string> heard;
  heard.clear();
  SetSaveFailureHandler([](const std::string& path) { heard.push_back(path); });
  ReportSaveFailure("a");
  ReportSaveFailure("b");
  // The handler is taken out again so that failures in later tests do not reach this lambda.
  SetSaveFailureHandler(nullptr);
  EXPECT_EQ(heard, std::vector<std::string>{"a"});
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"The book cannot be saved: a", "The book cannot be saved: b"}));
}

}  // namespace
