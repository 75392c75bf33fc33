/*
 * Checks the two compression codecs, the algorithm registries and the managers that select an
 * algorithm by name. The codec tests encode generated text-like or random bytes, decode them again
 * and inspect the length fields in the encoded form, while corruptZip and corruptZlib damage valid
 * streams that decoding must reject. Tests built on the Registered fixture share the global
 * registries, which the fixture fills before each of them. A test that empties a registry
 * therefore puts the standard set back before it ends.
 */
#include <gtest/gtest.h>

#include <random>

#include "crypto/AlgorithmRegistry.h"
#include "crypto/EngineError.h"

using namespace fis::engine;

namespace {

Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// Steps through the phrase by 7 bytes, plus one extra for each 13 bytes written: i = 12 gives
// offset 84 and i = 13 gives 92, before the modulo. The result is repetitive enough to shrink
// without being a plain copy of the phrase. Multi-byte characters are split up, so treat it as
// bytes, not text.
Bytes textLike(size_t n) {
  Bytes b(n);
  const char* words = "ledger account tax period 资产负债表 ";
  size_t wl = std::strlen(words);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(words[(i * 7 + i / 13) % wl]);
  return b;
}

class Registered : public ::testing::Test {
 protected:
  void SetUp() override { registerStandardAlgorithms(true); }
};

// Pass `encoded` to inspect the compressed form as well; null skips that copy.
Bytes roundTrip(TCompressAlgo& a, const Bytes& in, Bytes* encoded = nullptr) {
  Bytes enc, dec;
  a.encodeStream(in, enc);
  a.decodeStream(enc, dec);
  if (encoded) *encoded = enc;
  return dec;
}

TEST(ZipCodec, RoundTripsAndFramesPer4096Block) {
  TCompressAlgo_UCL zip;
  // The sizes sit on both sides of the 4096-byte block edge and include streams of several frames.
  // Empty input must produce no frame at all.
  for (size_t n : {0u, 1u, 100u, 4095u, 4096u, 4097u, 10000u, 20000u}) {
    for (const Bytes& in : {textLike(n), randomBytes(n, unsigned(n))}) {
      Bytes enc;
      EXPECT_EQ(roundTrip(zip, in, &enc), in) << n;
      if (n == 0) {
        EXPECT_TRUE(enc.empty());
      }
    }
  }
  // 10000 bytes give three frames of 4096, 4096 and 1808 source bytes.
  Bytes in = textLike(10000), enc;
  zip.encodeStream(in, enc);
  std::vector<size_t> sourceSizes;
  size_t at = 0;
  while (at < enc.size()) {
    // Each frame is a 4-byte length followed by that many payload bytes. The length excludes
    // itself, hence the step of 4 + len below.
    int32_t len = getI32(enc.data() + at);
    // Must stop the test before the position is advanced: a length of -4 would make the step zero
    // and the loop would never end.
    ASSERT_GT(len, 0);
    ASSERT_LE(size_t(len), TCompressAlgo_UCL::kBound);
    Bytes frame(enc.begin() + at, enc.begin() + at + 4 + len), out;
    // Decoding a frame cut out on its own shows that it does not depend on the frames before it.
    zip.decodeStream(frame, out);
    sourceSizes.push_back(out.size());
    at += 4 + size_t(len);
  }
  EXPECT_EQ(sourceSizes, (std::vector<size_t>{4096, 4096, 1808}));
  // Incompressible data still fits the frame bound.
  Bytes rnd = randomBytes(4096, 77), encR;
  zip.encodeStream(rnd, encR);
  // 4096 bytes fill exactly one frame, so taking off the 4-byte length leaves the payload size.
  EXPECT_LE(encR.size() - 4, TCompressAlgo_UCL::kBound);
}

TEST(ZipCodec, LevelsAllRoundTrip) {
  // Level 7 lies outside the run 0 to 3. The getter must return it unchanged, and the codec must
  // still work with it.
  for (int level : {0, 1, 2, 3, 7}) {
    TCompressAlgo_UCL zip;
    zip.setLevel(level);
    EXPECT_EQ(zip.level(), level);
    Bytes in = textLike(9000);
    EXPECT_EQ(roundTrip(zip, in), in) << level;
  }
}

TEST(ZlibCodec, StoredWhenNotShrinkingAndEmptyStaysEmpty) {
  TCompAlgo_Zlib z;
  Bytes rnd = randomBytes(500, 3), enc;
  EXPECT_EQ(roundTrip(z, rnd, &enc), rnd);
  // 500 random bytes do not shrink, so they are stored as they are behind a 4-byte length: 504 in
  // total. The negative sign marks the stored form.
  ASSERT_EQ(enc.size(), 504u);
  EXPECT_EQ(getI32(enc.data()), -500);
  EXPECT_EQ(Bytes(enc.begin() + 4, enc.end()), rnd);

  Bytes text = textLike(5000);
  EXPECT_EQ(roundTrip(z, text, &enc), text);
  // A positive length gives the size of the source, not of the compressed data that follows.
  EXPECT_EQ(getI32(enc.data()), 5000);
  EXPECT_LT(enc.size(), 5000u);
  EXPECT_EQ(enc[4], 0x78);  // RFC 1950 header

  Bytes empty;
  EXPECT_TRUE(roundTrip(z, empty, &enc).empty());
  EXPECT_TRUE(enc.empty());
  for (int level : {0, 1, 2, 3, 9}) {
    TCompAlgo_Zlib zl;
    zl.setLevel(level);
    EXPECT_EQ(roundTrip(zl, text), text) << level;
  }
}

// Starts from a valid stream of three frames and damages one aspect per case, so a failing case
// number points to one check in the decoder.
Bytes corruptZip(int which) {
  TCompressAlgo_UCL zip;
  Bytes enc;
  zip.encodeStream(textLike(10000), enc);
  switch (which) {
    case 0: putI32(enc.data(), 5000); break;               // frame length over the bound
    case 1: enc.resize(enc.size() - 3); break;             // short read of the last frame
    case 2: enc.resize(2); break;                          // short length
    // Starts at 4 to keep the first frame's length valid, so the damage reaches the decompressor
    // itself.
    case 3: for (size_t i = 4; i < 60; ++i) enc[i] ^= 0x5A; break;  // damaged bytes
    case 4: putI32(enc.data(), -4); break;                 // negative length
    case 5: putI32(enc.data(), 0); break;                  // empty frame
  }
  return enc;
}

Bytes corruptZlib(int which) {
  TCompAlgo_Zlib z;
  Bytes enc;
  z.encodeStream(textLike(10000), enc);
  switch (which) {
    case 0: enc.resize(enc.size() - 10); break;            // truncated stream
    case 1: putI32(enc.data(), 20000); break;              // wrong source length
    // Starts at 6, after the 4-byte length and the 2-byte zlib header, so the damage falls in the
    // deflate data.
    case 2: for (size_t i = 6; i < 40; ++i) enc[i] ^= 0x33; break;
    case 3: enc.resize(3); break;
    case 4: putI32(enc.data(), 0x7FFFFFFF); break;         // absurd length
    case 5: {                                              // stored form with a wrong length
      Bytes r;
      z.encodeStream(randomBytes(100, 1), r);
      // Claims 101 stored bytes where 100 follow.
      putI32(r.data(), -101);
      return r;
    }
  }
  return enc;
}

TEST(Codecs, CorruptInputRaisesInsteadOfPartialData) {
  for (int i = 0; i < 6; ++i) {
    TCompressAlgo_UCL zip;
    Bytes out;
    EXPECT_THROW(zip.decodeStream(corruptZip(i), out), EDatabaseError) << "zip case " << i;
  }
  for (int i = 0; i < 6; ++i) {
    TCompAlgo_Zlib z;
    Bytes out;
    EXPECT_THROW(z.decodeStream(corruptZlib(i), out), EDatabaseError) << "zlib case " << i;
  }
}

// A null `error` means that select must succeed; otherwise it holds the exact message. The message
// repeats the name as the caller wrote it.
TEST_F(Registered, NamesAreCaseInsensitiveAndUnknownNamesNamed) {
  struct C {
    const char* name;
    bool compression;
    const char* error;
  } cases[] = {
      {"Zip", true, nullptr},
      {"zIP", true, nullptr},
      {"zlib", true, nullptr},
      {"LZMA", true, "Compression algorithm module 'LZMA' not found"},
      {"5AKXTQJ", false, nullptr},
      {"aes", false, "Encryption algorithm module 'aes' not found"},
  };
  for (const C& c : cases) {
    try {
      if (c.compression) {
        TCompressMgr m;
        m.select(c.name);
        EXPECT_TRUE(m.selected());
      } else {
        TEncryptMgr m;
        m.select(c.name);
        EXPECT_TRUE(m.selected());
      }
      // Reached only when select did not throw, so a row that expects a message fails here.
      EXPECT_EQ(c.error, nullptr) << c.name;
    } catch (const EDatabaseError& e) {
      ASSERT_NE(c.error, nullptr) << c.name << ": " << e.what();
      EXPECT_STREQ(e.what(), c.error);
    }
  }
}

TEST_F(Registered, ManagerWithoutAlgorithmGivesGeneralError) {
  TCompressMgr c;
  TEncryptMgr e;
  Bytes out;
  uint8_t buf[4] = {};
  // Runs one call and requires the general message. ADD_FAILURE does not end the test, so the
  // remaining calls are still checked.
  auto expectGeneral = [](auto&& f) {
    try {
      f();
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& err) {
      EXPECT_STREQ(err.what(), "General error");
    }
  };
  expectGeneral([&] { c.encodeStream(Bytes{1}, out); });
  expectGeneral([&] { e.decodeStream(Bytes{1}, out); });
  expectGeneral([&] { e.encodeBuffer(buf, buf, 4); });
  expectGeneral([&] { e.initKey("x"); });
}

TEST_F(Registered, RegisteringAgainRenamesAndOnlyZlibIsOptional) {
  compressionRegistry().clear();
  registerStandardAlgorithms(false);
  TCompressMgr m;
  EXPECT_THROW(m.select("ZLIB"), EDatabaseError);
  // Adding a class that is already registered replaces its name, so "Zip" no longer resolves,
  // while "ucl" finds the entry in another case.
  compressionRegistry().add<TCompressAlgo_UCL>("UCL");
  EXPECT_THROW(m.select("Zip"), EDatabaseError);
  m.select("ucl");
  EXPECT_STREQ(m.algorithm()->className(), "TCompressAlgo_UCL");
  // The registry outlives this test, so the standard names are restored for whatever runs next.
  compressionRegistry().clear();
  registerStandardAlgorithms(true);
}

TEST_F(Registered, EncryptionStreamIsOneUnitAndEndsWithDone) {
  TEncryptMgr m;
  m.select("5akxtqj");
  m.setMode(1);
  m.initKey("password");
  std::vector<int> progress;
  // The callback holds a reference to `progress`, which is declared after the manager but stays in
  // scope through both encode calls.
  m.onEncodeProgress = [&](int p) { progress.push_back(p); };
  Bytes plain = randomBytes(10000, 8), s1, s2;
  m.encodeStream(plain, s1);
  m.encodeStream(plain, s2);
  EXPECT_EQ(s1, s2);  // done after each call
  // For 10000 bytes, 4096 and 8192 processed bytes are 40.96 and 81.92 percent, reported as 41 and
  // 82. Each call opens with 0 and returns to 0 after 100, so two calls give ten values.
  EXPECT_EQ(progress, (std::vector<int>{0, 41, 82, 100, 0, 0, 41, 82, 100, 0}));
  // The stream is one unit: the same as a single buffer call over all bytes.
  Bytes whole(plain.size());
  // Can match s1 only because the previous encodeStream ended with done and left the chaining at
  // its start.
  m.encodeBuffer(plain.data(), whole.data(), plain.size());
  EXPECT_EQ(s1, whole);
  Bytes back;
  m.decodeStream(s1, back);
  EXPECT_EQ(back, plain);
}

}  // namespace
