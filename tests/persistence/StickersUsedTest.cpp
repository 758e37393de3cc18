#include <filesystem>
#include <string>
#include <vector>

#include "PersistenceFixture.h"
#include "persistence/StickersUsed.h"
#include "tsy_test.h"

namespace {

const std::string kSource = "src/persistence/StickersUsed.cpp";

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
    // Pages that hold a sticker, so that emptying them shows.
    WriteBytes(page11_, stickerPage_);
    WriteBytes(page12_, stickerPage_);
  }
  void ExpectStartedOver() {
    EXPECT_EQ(ReadBytes(record_), StickersRecord(std::vector<int32_t>(224, 0)));
    EXPECT_EQ(ReadBytes(page11_), EmptyPage());
    EXPECT_EQ(ReadBytes(page12_), EmptyPage());
    EXPECT_EQ(StickersUsed::ms_StickersLeft, 224);
    EXPECT_EQ(StickersUsed::ms_Entries, std::vector<int32_t>(224, 0));
  }

  StickersUsed* su_ = nullptr;
  const std::string record_ = InBase("save005/page00.sav");
  const std::string page11_ = InBase("save005/page11.sav");
  const std::string page12_ = InBase("save005/page12.sav");
  const std::string stickerPage_ = EmptyPage() + Long(3) + Long(10) + Long(20) + Long(11) + Long(0);
};

TEST_F(StickersUsedTest, FirstRunWritesAFreshRecordAndEmptiesThePages) {
  std::filesystem::remove(record_);
  EXPECT_TRUE(su_->IsValid());
  EXPECT_EQ(StickersUsed::ms_FilePath, Base() + "\\save005\\page00.sav");
  EXPECT_FALSE(su_->ReadStickersUsed());
  ExpectStartedOver();
  const std::string record = ReadBytes(record_);
  ASSERT_EQ(record.size(), 918u);
  EXPECT_EQ(record.substr(0, 22), std::string("\x02\x00\x00\x00TV\x08\x00\x00\x00TSYSTK05\x00\x05\x00\x00", 22));
  EXPECT_EQ(ReadBytes(page11_).size(), 16u);
  EXPECT_EQ(LogLines().at(0), "StickersUsed::ReadStickersUsed: catch: DeSerializer::DeSerializer: unable to open: " +
                                  StickersUsed::ms_FilePath);
}

TEST_F(StickersUsedTest, StickingWritesTheRecordAtOnce) {
  su_->ClearStickersUsed();
  su_->SetStickerUsed(30);
  const std::string record = ReadBytes(record_);
  ASSERT_EQ(record.size(), 918u);
  EXPECT_EQ(record.substr(142, 4), std::string("\x01\x00\x00\x00", 4));
  EXPECT_EQ(record.substr(138, 4), std::string(4, '\0'));
  EXPECT_EQ(su_->GetStickerUsed(30), 1);
  EXPECT_EQ(su_->GetStickersLeft(), 223);
  su_->SetStickerUsed(30);
  EXPECT_EQ(su_->GetStickersLeft(), 223) << "a used sticker is not counted twice";
  EXPECT_TRUE(tsy::test::MessageBoxes().empty());
}

TEST_F(StickersUsedTest, ReadsAGoodRecord) {
  std::vector<int32_t> entries(224, 0);
  entries[0] = entries[100] = entries[223] = 1;
  WriteBytes(record_, StickersRecord(entries));
  EXPECT_TRUE(su_->ReadStickersUsed());
  EXPECT_EQ(StickersUsed::ms_Entries, entries);
  EXPECT_EQ(su_->GetStickersLeft(), 221);
  EXPECT_EQ(ReadBytes(page11_), stickerPage_) << "the pages are kept";
  EXPECT_EQ(LogLines(), std::vector<std::string>{"StickersUsed::DeSerialize: ms_StickersLeft 221"});
}

// Every record that is not exactly what the program writes makes it start over.
TEST_F(StickersUsedTest, DamagedRecordsAreRecovered) {
  const std::string head = Str("TV") + Str("TSYSTK05") + Long(1280);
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(InBase("log.txt"));
    WriteBytes(page11_, stickerPage_);
    WriteBytes(page12_, stickerPage_);
    WriteBytes(record_, c.bytes);
    EXPECT_FALSE(su_->ReadStickersUsed());
    ExpectStartedOver();
    const std::vector<std::string> lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.logged);
  }
}

TEST_F(StickersUsedTest, AnEntryOtherThanZeroOrOneIsReportedAndKept) {
  std::vector<int32_t> entries(224, 0);
  entries[5] = 2;
  entries[6] = 1;
  WriteBytes(record_, StickersRecord(entries));
  EXPECT_TRUE(su_->ReadStickersUsed());
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{BoxText(222, "*intIterator == SU_NOT_USED || *intIterator == SU_USED")});
  EXPECT_EQ(su_->GetStickerUsed(5), 2);
  EXPECT_EQ(su_->GetStickersLeft(), 223) << "only the entry 1 is counted";
}

TEST_F(StickersUsedTest, IndicesOutOfRangeAreReported) {
  su_->ClearStickersUsed();
  const std::string before = ReadBytes(record_);
  const std::string getCheck = BoxText(309, "stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX");
  for (int index : {224, -1}) {
    tsy::test::ResetMessageBoxes();
    std::filesystem::remove(InBase("log.txt"));
    EXPECT_EQ(su_->GetStickerUsed(index), -1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{getCheck});
    EXPECT_EQ(LogLines().back(), "StickersUsed::GetStickerUsed: out of range: " + std::to_string(index));
  }
  tsy::test::ResetMessageBoxes();
  su_->SetStickerUsed(224);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{BoxText(274, "stickerIndex >= SU_MIN_INDEX && stickerIndex <= SU_MAX_INDEX")});
  EXPECT_EQ(LogLines().back(), "StickersUsed::SetStickerUsed: out of range: 224");
  EXPECT_EQ(ReadBytes(record_), before) << "nothing written";
  EXPECT_EQ(su_->GetStickersLeft(), 224);
}

TEST_F(StickersUsedTest, CountOutsideItsRangeIsReported) {
  StickersUsed::ms_StickersLeft = 225;
  EXPECT_EQ(su_->GetStickersLeft(), 225);
  EXPECT_EQ(BoxTexts(),
            std::vector<std::string>{BoxText(109, "ms_StickersLeft >= 0 && ms_StickersLeft <= NUMBEROFSTICKERGRAPHICS")});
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
  std::filesystem::rename(InBase("save005"), InBase("save005.away"));
  std::filesystem::remove(InBase("log.txt"));
  su_->SetStickerUsed(7);
  EXPECT_FALSE(su_->WriteStickersUsed());
  std::filesystem::rename(InBase("save005.away"), InBase("save005"));
  EXPECT_EQ(su_->GetStickerUsed(7), 1);
  EXPECT_EQ(su_->GetStickersLeft(), 223);
  const std::vector<std::string> lines = LogLines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "Serializer::Serializer: unable to open: " + StickersUsed::ms_FilePath);
  EXPECT_EQ(lines[1], "catch: Serializer::Serializer: couldn't open file");
  EXPECT_EQ(ReadBytes(record_), StickersRecord(std::vector<int32_t>(224, 0))) << "the last good record stays";
}

}  // namespace
