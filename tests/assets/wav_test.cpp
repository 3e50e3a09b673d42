/*
 * Checks the WAV reader against files built in memory. Small helpers append little-endian numbers
 * and tags, chunk wraps a body with its header, and riff joins chunks under the outer header, so a
 * test can spoil one field and leave the rest valid. Well-formed files must give back their exact
 * samples; most malformed ones run through one parameterised test that looks for a piece of the
 * error message. The last test goes through the file system, with a path that does not exist.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "assets/wav.hpp"

namespace quilbo::assets {
namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void putTag(Bytes& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

// declared lets a test lie about the length in the header. UINT32_MAX stands for the body's true
// size, so it cannot itself be declared; the largest lie is one less. The pad byte follows the
// body's real size and is not counted in the header.
Bytes chunk(const char* tag, const Bytes& body, uint32_t declared = UINT32_MAX) {
  Bytes b;
  putTag(b, tag);
  put32(b, declared == UINT32_MAX ? uint32_t(body.size()) : declared);
  b.insert(b.end(), body.begin(), body.end());
  if (body.size() % 2) b.push_back(0);
  return b;
}

// The defaults describe mono 16-bit sound. blockAlign is not worked out from channels and bits, so
// a valid stereo body has to pass 4 itself.
Bytes fmtBody(uint16_t format = 1, uint16_t channels = 1, uint32_t rate = 22050, uint16_t bits = 16,
              uint16_t blockAlign = 2) {
  Bytes b;
  put16(b, format);
  put16(b, channels);
  put32(b, rate);
  put32(b, rate * blockAlign);
  put16(b, blockAlign);
  put16(b, bits);
  return b;
}

Bytes samples(std::initializer_list<int16_t> values) {
  Bytes b;
  for (int16_t v : values) put16(b, uint16_t(v));
  return b;
}

Bytes riff(std::initializer_list<Bytes> chunks, const char* form = "WAVE") {
  Bytes b;
  putTag(b, "RIFF");
  Bytes rest;
  putTag(rest, form);
  for (const Bytes& c : chunks) rest.insert(rest.end(), c.begin(), c.end());
  put32(b, uint32_t(rest.size()));
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST(WavReader, ReadsPcmSamplesAndSkipsOtherChunks) {
  // An odd-sized chunk before the data checks that padding is honoured.
  const Bytes file = riff(
      {chunk("fmt ", fmtBody()), chunk("LIST", {'a', 'b', 'c'}), chunk("data", samples({0, 1000, -32768, 32767}))});
  const WavResult r = parseWav(file);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.wav.sampleRate, 22050);
  EXPECT_EQ(r.wav.channels, 1);
  EXPECT_EQ(r.wav.samples, (std::vector<int16_t>{0, 1000, -32768, 32767}));
  EXPECT_DOUBLE_EQ(r.wav.seconds(), 4.0 / 22050);
}

TEST(WavReader, ToleratesAWrongRiffSize) {
  Bytes file = riff({chunk("fmt ", fmtBody()), chunk("data", samples({5, 6}))});
  // The true size is 4 + 24 + 12 = 40; changing its low byte makes it 255.
  file[4] = 0xff;  // claims far more than is there
  const WavResult r = parseWav(file);
  ASSERT_TRUE(r.ok()) << r.error;
  EXPECT_EQ(r.wav.samples.size(), 2u);
}

struct BadWav {
  const char* name;
  Bytes bytes;
  const char* expected;  // a piece of the error message
};

class WavReaderRejects : public testing::TestWithParam<BadWav> {};

TEST_P(WavReaderRejects, WithAReason) {
  const WavResult r = parseWav(GetParam().bytes);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find(GetParam().expected), std::string::npos) << r.error;
}

const Bytes kFmt = chunk("fmt ", fmtBody());
const Bytes kData = chunk("data", samples({1, 2}));

// Where several checks could fail, their order in parseWav decides which message is expected:
// Float has 32 bits as well, but the format is looked at first. HalfAFrame puts 6 bytes of data
// into 4-byte frames, leaving 2 over. HugeChunkSize declares 0xfffffffe, which would wrap a 32-bit
// sum.
INSTANTIATE_TEST_SUITE_P(
    Malformed, WavReaderRejects,
    testing::Values(
        BadWav{"Empty", {}, "shorter"}, BadWav{"HeaderCutShort", Bytes{'R', 'I', 'F', 'F', 0, 0}, "shorter"},
        BadWav{"NotWave", riff({kFmt, kData}, "AVI "), "not WAVE"}, BadWav{"NoFmt", riff({kData}), "data before fmt"},
        BadWav{"NoChunks", riff({}), "no fmt"}, BadWav{"NoData", riff({kFmt}), "no data"},
        BadWav{"FmtTooShort", riff({chunk("fmt ", {1, 0, 1, 0}), kData}), "too short"},
        BadWav{"Float", riff({chunk("fmt ", fmtBody(3, 1, 22050, 32, 4)), kData}), "not PCM"},
        BadWav{"EightBit", riff({chunk("fmt ", fmtBody(1, 1, 22050, 8, 1)), kData}), "16-bit"},
        BadWav{"NoChannels", riff({chunk("fmt ", fmtBody(1, 0, 22050, 16, 0)), kData}), "no channels"},
        BadWav{"ZeroRate", riff({chunk("fmt ", fmtBody(1, 1, 0)), kData}), "rate"},
        BadWav{"BadBlockAlign", riff({chunk("fmt ", fmtBody(1, 1, 22050, 16, 3)), kData}), "block align"},
        BadWav{"DataPastEnd", riff({kFmt, chunk("data", samples({1, 2}), 4000)}), "past the end"},
        BadWav{"HalfAFrame", riff({chunk("fmt ", fmtBody(1, 2, 22050, 16, 4)), chunk("data", samples({1, 2, 3}))}),
               "inside a sample"},
        BadWav{"HugeChunkSize", riff({kFmt, chunk("JUNK", {}, 0xffffffffu - 1)}), "past the end"}),
    [](const testing::TestParamInfo<BadWav>& tp) { return std::string(tp.param.name); });

TEST(WavReader, RejectsANonRiffFile) {
  Bytes file = riff({kFmt, kData});
  // The tag becomes RIFX, while the length and the form stay valid.
  file[3] = 'X';
  EXPECT_NE(parseWav(file).error.find("not a RIFF"), std::string::npos);
}

TEST(WavReader, ReportsAMissingFileWithItsPath) {
  const WavResult r = readWav("/nonexistent/quilbo.wav");
  EXPECT_NE(r.error.find("/nonexistent/quilbo.wav"), std::string::npos);
}

}  // namespace
}  // namespace quilbo::assets
