/*
 * Checks TEnc_Gost in modes 0 to 4 by round trips, by rules for short tails and chaining, and by
 * comparison with libgcrypt. The helpers encode and decode call done before and after the buffer
 * call, so each value starts from the initial chaining state; tests of the running state call
 * encodeBuffer directly. A cipher needs initKey or init before it can code anything. GcryptOracle
 * gets the same key, padded to 32 bytes, and the initial vector of the cipher under test, so the
 * two outputs can be compared byte for byte.
 */
#include <gcrypt.h>
#include <gtest/gtest.h>

#include <random>

#include "crypto/Cipher.h"
#include "crypto/Hash.h"

using namespace fis::engine;

namespace {

// The generator's sequence is fixed by the C++ standard, so a seed and length named in a failure
// reproduce the same bytes.
Bytes randomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = uint8_t(rng());
  return b;
}

// The first done discards state left by an earlier direct call, and the last one leaves the cipher
// ready for the next value. The output has the length of the input, with no padding.
Bytes encode(TEnc_Gost& c, const Bytes& in) {
  Bytes out(in.size());
  c.done();
  c.encodeBuffer(in.data(), out.data(), in.size());
  c.done();
  return out;
}

Bytes decode(TEnc_Gost& c, const Bytes& in) {
  Bytes out(in.size());
  c.done();
  c.decodeBuffer(in.data(), out.data(), in.size());
  c.done();
  return out;
}

TEST(Gost, EveryModeRoundTripsEveryLengthUpTo40) {
  for (int mode = 0; mode <= 4; ++mode) {
    TEnc_Gost c;
    c.initKey("secret");
    c.setMode(mode);
    // Lengths 0 to 40 cover empty input, values shorter than the 8-byte block, whole blocks, and
    // each possible tail after up to four blocks.
    for (size_t n = 0; n <= 40; ++n) {
      Bytes plain = randomBytes(n, unsigned(n * 31 + mode));
      Bytes enc = encode(c, plain);
      EXPECT_EQ(decode(c, enc), plain) << "mode " << mode << " length " << n;
      // In place gives the same bytes.
      Bytes inPlace = plain;
      // No done is needed first, because decode has just ended with one.
      c.encodeBuffer(inPlace.data(), inPlace.data(), n);
      c.done();
      EXPECT_EQ(inPlace, enc) << "mode " << mode << " length " << n;
      // Empty input cannot differ from its output, and mode 4 leaves a value under 8 bytes
      // unchanged, so those cases are excluded.
      if (n > 0 && (n >= 8 || mode != 4)) {
        EXPECT_NE(enc, plain) << "mode " << mode << " length " << n;
      }
    }
  }
}

TEST(Gost, TailRules) {
  TEnc_Gost c;
  c.initKey("pw");
  // Eleven bytes make one block of 8 and a tail of 3. Mode 4 must change the block and pass the
  // tail through.
  Bytes plain = randomBytes(11, 5);
  c.setMode(4);
  Bytes e4 = encode(c, plain);
  EXPECT_NE(Bytes(e4.begin(), e4.begin() + 8), Bytes(plain.begin(), plain.begin() + 8));
  EXPECT_EQ(Bytes(e4.begin() + 8, e4.end()), Bytes(plain.begin() + 8, plain.end()));
  // Modes 0 and 1: a value shorter than a block is combined with E(IV).
  for (int mode : {0, 1}) {
    c.setMode(mode);
    Bytes small = {1, 2, 3};
    Bytes iv(c.initialVector(), c.initialVector() + 8);
    Bytes e = encode(c, small);
    // E(IV) is the first block of mode-4 output of IV.
    c.setMode(4);
    // Mode 4 encrypts a lone block without chaining, so coding the 8-byte vector yields E(IV).
    // Each short output byte must then be the plain byte XOR the byte of E(IV) at the same
    // position.
    Bytes eiv = encode(c, iv);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(e[i], small[i] ^ eiv[i]) << mode;
    c.setMode(mode);
  }
}

TEST(Gost, SameValueTwiceGivesSameBytesAfterDone) {
  TEnc_Gost c;
  c.initKey("x");
  c.setMode(0);
  Bytes p = randomBytes(20, 9);
  EXPECT_EQ(encode(c, p), encode(c, p));
  // Without done the state runs on.
  Bytes a(20), b(20);
  c.encodeBuffer(p.data(), a.data(), 20);
  c.encodeBuffer(p.data(), b.data(), 20);
  EXPECT_NE(a, b);
}

TEST(Gost, UninitialisedCipherRaisesCode3) {
  TEnc_Gost c;
  uint8_t buf[8] = {};
  try {
    c.encodeBuffer(buf, buf, 8);
    // Reached only if nothing was thrown. FAIL records the failure and leaves the test.
    FAIL() << "no error";
  } catch (const EEncryptException& e) {
    EXPECT_EQ(e.code(), 3);
    EXPECT_STREQ(e.what(), "TEnc_Gost is not initialized call Init() or InitKey() before.");
  }
  EXPECT_THROW(c.decodeBuffer(buf, buf, 8), EEncryptException);
  c.initKey("k");
  // wipe takes a keyed cipher back to the uninitialised state, so coding raises the same exception
  // type as before initKey.
  c.wipe();
  EXPECT_THROW(c.encodeBuffer(buf, buf, 8), EEncryptException);
}

TEST(Gost, KeyIsDigestAndVectorIsEncryptedOnes) {
  TEnc_Gost a, b;
  a.initKey("abc");
  // initKey(password) must equal init with the SHA-0 digest of the password. The two ciphers
  // differ only in what keyFromPassword reports.
  Bytes key = sha0(view("abc"));
  b.init(key.data(), key.size());
  EXPECT_TRUE(a.keyFromPassword());
  EXPECT_FALSE(b.keyFromPassword());
  EXPECT_EQ(Bytes(a.initialVector(), a.initialVector() + 8), Bytes(b.initialVector(), b.initialVector() + 8));
  // A key longer than 32 bytes is cut to 32.
  Bytes longKey = randomBytes(40, 3);
  TEnc_Gost c, d;
  c.init(longKey.data(), 40);
  d.init(longKey.data(), 32);
  Bytes p = randomBytes(16, 4);
  c.setMode(4);
  d.setMode(4);
  EXPECT_EQ(encode(c, p), encode(d, p));
}

// libgcrypt's GOST 28147-89 with its default S-boxes is an independent implementation
// of the same block function; its ECB, CBC and CFB8 match modes 4, 1 and 2.
class GcryptOracle {
 public:
  GcryptOracle(int mode, const Bytes& key, const uint8_t* iv) {
    // libgcrypt has to be initialised through this call before its other functions are used.
    gcry_check_version(nullptr);
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_EQ(gcry_cipher_open(&h_, GCRY_CIPHER_GOST28147, mode, 0), 0u);
    EXPECT_EQ(gcry_cipher_setkey(h_, key.data(), key.size()), 0u);
    // ECB uses no vector, so the caller passes null for it.
    if (iv) {
      EXPECT_EQ(gcry_cipher_setiv(h_, iv, 8), 0u);
    }
  }
  ~GcryptOracle() { gcry_cipher_close(h_); }
  Bytes encrypt(const Bytes& p) {
    Bytes out(p.size());
    EXPECT_EQ(gcry_cipher_encrypt(h_, out.data(), out.size(), p.data(), p.size()), 0u);
    return out;
  }

 private:
  // Owned by this object: opened in the constructor and closed in the destructor.
  gcry_cipher_hd_t h_ = nullptr;
};

TEST(Gost, AgreesWithLibgcryptOnRandomData) {
  struct C {
    int ourMode;
    int gcryMode;
    // ECB and CBC lengths are multiples of 8 because libgcrypt takes whole blocks there. CFB8
    // works byte by byte, so 1 and 333 are valid.
    size_t length;
  } cases[] = {
      {4, GCRY_CIPHER_MODE_ECB, 8},  {4, GCRY_CIPHER_MODE_ECB, 4096}, {1, GCRY_CIPHER_MODE_CBC, 8},
      {1, GCRY_CIPHER_MODE_CBC, 800}, {2, GCRY_CIPHER_MODE_CFB8, 1}, {2, GCRY_CIPHER_MODE_CFB8, 333},
  };
  for (const char* pw : {"abc", "", "a longer password with 中文"}) {
    Bytes key = sha0(view(pw));
    // The SHA-0 digest has 20 bytes and the GOST key 32. The match with our cipher shows that its
    // password key is filled up with 12 zero bytes.
    key.resize(32, 0);
    for (const C& c : cases) {
      TEnc_Gost ours;
      ours.initKey(pw);
      ours.setMode(c.ourMode);
      Bytes p = randomBytes(c.length, unsigned(c.length + c.ourMode));
      // ours must already have its key here, since the oracle borrows the vector derived from it.
      GcryptOracle oracle(c.gcryMode, key, c.gcryMode == GCRY_CIPHER_MODE_ECB ? nullptr : ours.initialVector());
      Bytes expected = oracle.encrypt(p);
      EXPECT_EQ(encode(ours, p), expected) << pw << " mode " << c.ourMode << " len " << c.length;
    }
    // The initial vector is E(FF x 8) under the key.
    TEnc_Gost ours;
    ours.initKey(pw);
    GcryptOracle ecb(GCRY_CIPHER_MODE_ECB, key, nullptr);
    EXPECT_EQ(Bytes(ours.initialVector(), ours.initialVector() + 8), ecb.encrypt(Bytes(8, 0xFF))) << pw;
  }
}

TEST(Gost, Mode0ChainsDifferentlyFromCbc) {
  TEnc_Gost c;
  c.initKey("q");
  // Three blocks are needed: the first is the same in modes 0 and 1, and only bytes 8 to 23 can
  // show the different chaining.
  Bytes p = randomBytes(24, 1);
  c.setMode(0);
  Bytes e0 = encode(c, p);
  c.setMode(1);
  Bytes e1 = encode(c, p);
  EXPECT_EQ(Bytes(e0.begin(), e0.begin() + 8), Bytes(e1.begin(), e1.begin() + 8));  // same first block
  EXPECT_NE(Bytes(e0.begin() + 8, e0.end()), Bytes(e1.begin() + 8, e1.end()));
}

}  // namespace
