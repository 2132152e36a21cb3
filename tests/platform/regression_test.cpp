// Inputs that once made the platform layer slow.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/stream.h"

namespace vantor {
namespace {

TEST(FileStreamRegression, ReadsEndAtTheSizeTheFileHadWhenOpened) {
  // Every read past the end asked the system again: a 48-byte picture index that claims
  // 65535 entries made a million calls. A read at the end now gives nothing without asking,
  // and agrees with Size and Eof even when the file grows meanwhile.
  char pattern[] = "/tmp/vantor-stream-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  const std::string path = pattern;
  ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>{1, 2, 3}));
  TStreamPtr stream = OpenRead(path);
  ASSERT_TRUE(stream);
  ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  uint8_t bytes[8] = {};
  EXPECT_EQ(stream->Read(bytes, 8), 3);
  EXPECT_EQ(stream->Pos(), 3);
  EXPECT_TRUE(stream->Eof());
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(stream->ReadInt(), 0);
  EXPECT_EQ(stream->Pos(), 3);
  EXPECT_EQ(stream->Seek(1), 1);
  EXPECT_EQ(stream->ReadShort(), 0x0302);
  EXPECT_EQ(stream->Read(bytes, 8), 0);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace vantor
