#include <csignal>
#include <random>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "PersistenceFixture.h"
#include "persistence/StickersUsed.h"

namespace {

// The record is rewritten in a loop by a child that is killed at a random moment
// after its first write; afterwards the file must be one of the two complete
// records the child writes.
TEST_F(PersistenceTest, KilledWriterLeavesACompleteRecord) {
  g_nLogging = 0;
  StickersUsed* su = StickersUsed::Instance();
  const std::string path = InBase("save005/page00.sav");
  const std::string none = StickersRecord(std::vector<int32_t>(224, 0));
  std::vector<int32_t> even(224, 0);
  for (size_t i = 0; i < even.size(); i += 2) even[i] = 1;
  const std::string half = StickersRecord(even);
  su->ClearStickersUsed();

  std::mt19937 random(20261220);
  for (int round = 0; round < 300; ++round) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      StickersUsed::ms_Entries = even;
      su->WriteStickersUsed();
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(2);
      for (int n = 0;; ++n) {
        StickersUsed::ms_Entries = (n % 2) ? even : std::vector<int32_t>(224, 0);
        su->WriteStickersUsed();
      }
    }
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<int>(0, 2000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::string record = ReadBytes(path);
    ASSERT_TRUE(record == none || record == half) << "round " << round << ": " << record.size() << " bytes";
  }
  su->ClearStickersUsed();
}

}  // namespace
