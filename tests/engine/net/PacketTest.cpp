/*
 * Pins down the byte format of Packet and its behaviour at the limits. Tables give a value and its
 * exact wire bytes; a writing packet must produce those bytes and a reading packet must turn them
 * back into the value. Further tests send bad input to the reader, overfill the writer, and cut
 * and join packets as fragmenting needs. Object references go through a resolver that is static to
 * Packet, so the tests that install one take it away again at their end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Crc32.h"
#include "engine/screen/Context.h"
#include "engine/net/Packet.h"
#include "support/FatalError.h"
#include "support/TestEngine.h"

using Bytes = std::vector<uint8_t>;
using plat::math::Vec3;

namespace {

// Takes the bytes up to getLength(), not the capacity, so a comparison also shows how many bytes
// an operation produced.
Bytes written(const Packet& p) {
  return Bytes(p.getBuffer(), p.getBuffer() + p.getLength());
}

std::unique_ptr<Packet> reader(const Bytes& b) {
  return Packet::forReading(b.data(), static_cast<int>(b.size()));
}

// Gives the exact bit pattern, for checks where a comparison with a tolerance would hide a
// difference in the last bits.
uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

class PacketTest : public testing::Test {
 protected:
  TestEngine engine;
};

// Seven bits go in each byte, lowest group first, and 0x80 marks that another byte follows. 300 is
// 2 * 128 + 44, so it becomes 0x2C | 0x80 = 0xAC and then 0x02. The largest value needs five
// bytes, the last holding only four bits.
TEST_F(PacketTest, UnsignedVarintTable) {
  const struct {
    uint32_t value;
    Bytes wire;
  } cases[] = {
      {0, {0x00}},
      {127, {0x7F}},
      {128, {0x80, 0x01}},
      {300, {0xAC, 0x02}},
      {16384, {0x80, 0x80, 0x01}},
      {2147483647, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
      {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
  };
  for (const auto& c : cases) {
    Packet w(16);
    uint32_t v = c.value;
    w.doUInt(v);
    EXPECT_EQ(written(w), c.wire) << c.value;
    // Reads the table's bytes rather than the writer's output, so that matching mistakes in the
    // two directions cannot cancel out.
    auto r = reader(c.wire);
    // Starts from a value that is not in the table, so a read that leaves its target untouched is
    // noticed, even in the case of 0.
    uint32_t back = 12345;
    r->doUInt(back);
    EXPECT_EQ(back, c.value);
    EXPECT_FALSE(r->hasFailed());
  }
}

// The first byte holds the sign in 0x40 and only six bits of magnitude; later bytes hold seven.
// 100 is 1 * 64 + 36, giving 0x24 | 0x80 = 0xA4 and then 0x01. Hence 63 is the last value that
// fits one byte. INT32_MIN has the magnitude 2^31, which no positive int32_t can hold, so it tests
// the negation at both ends.
TEST_F(PacketTest, SignedVarintTable) {
  const struct {
    int32_t value;
    Bytes wire;
  } cases[] = {
      {0, {0x00}},
      {1, {0x01}},
      {-1, {0x41}},
      {63, {0x3F}},
      {-63, {0x7F}},
      {64, {0x80, 0x01}},
      {-64, {0xC0, 0x01}},
      {100, {0xA4, 0x01}},
      {8192, {0x80, 0x80, 0x01}},
      {INT32_MAX, {0xBF, 0xFF, 0xFF, 0xFF, 0x0F}},
      {INT32_MIN, {0xC0, 0x80, 0x80, 0x80, 0x10}},
  };
  for (const auto& c : cases) {
    Packet w(16);
    int32_t v = c.value;
    w.doInt(v);
    EXPECT_EQ(written(w), c.wire) << c.value;
    auto r = reader(c.wire);
    EXPECT_EQ(r->getInt(), c.value);
    EXPECT_FALSE(r->hasFailed());
  }
}

// Differs from IEEE half precision at both ends. The top exponent holds ordinary numbers, so
// 0x7FEF reads as 65536 * (1 + 1007 / 1024) = 129984, and larger inputs are clamped to it.
// Exponent 0 is an ordinary one as well: 0x0010 reads as 2^-15 * (1 + 16 / 1024). Tiny non-zero
// inputs are raised to that bound with their sign kept, while both zeros are sent as 0x0000.
TEST_F(PacketTest, HalfFloatTable) {
  const struct {
    float value;
    uint16_t bits;
    float readBack;
  } cases[] = {
      {1.0f, 0x3C00, 1.0f},
      {0.5f, 0x3800, 0.5f},
      {-1.0f, 0xBC00, -1.0f},
      {100.0f, 0x5640, 100.0f},
      {0.1f, 0x2E66, 0.0999755859375f},
      {123.456f, 0x57B7, 123.4375f},
      {130000.0f, 0x7FEF, 129984.0f},
      {200000.0f, 0x7FEF, 129984.0f},
      {-200000.0f, 0xFFEF, -129984.0f},
      {0.000001f, 0x0010, 0.0000309944f},
      {-0.000001f, 0x8010, -0.0000309944f},
      {0.0f, 0x0000, 0.0f},
      {-0.0f, 0x0000, 0.0f},
  };
  for (const auto& c : cases) {
    Packet w(4);
    float v = c.value;
    w.doFloat(v);
    // Little-endian on the wire: 1.0 is the value 0x3C00, the bytes 00 3C.
    EXPECT_EQ(written(w), (Bytes{static_cast<uint8_t>(c.bits & 0xFF), static_cast<uint8_t>(c.bits >> 8)}))
        << c.value;
    auto r = reader(written(w));
    float back = 7.0f;
    r->doFloat(back);
    EXPECT_FLOAT_EQ(back, c.readBack) << c.value;
    // EXPECT_FLOAT_EQ takes -0.0 and 0.0 as equal, so the sign of a zero needs a check of its own.
    EXPECT_FALSE(std::signbit(back) && c.readBack == 0.0f);
  }
  EXPECT_EQ(floatBits(Packet::halfToFloat(0x0010)), 0x38020000u);
  EXPECT_EQ(floatBits(0.000031f), 0x380205FFu);  // the clamp's bound is that single
}

// Each case runs the same operations on the writer; the bits gather in flag bytes reserved in line.
TEST_F(PacketTest, FlagBytesTable) {
  using Ops = std::function<void(Packet&)>;
  // Builds an operation that writes n true bools. Nine of them fill one flag byte, 0xFF, and open
  // a second with its lowest bit set.
  auto bools = [](int n) {
    return [n](Packet& p) {
      for (int i = 0; i < n; ++i) {
        bool b = true;
        p.doBool(b);
      }
    };
  };
  const struct {
    const char* what;
    Ops ops;
    Bytes wire;
  } cases[] = {
      {"nothing", [](Packet&) {}, {}},
      {"one true bool", bools(1), {0x01}},
      {"one false bool",
       [](Packet& p) {
         bool b = false;
         p.doBool(b);
       },
       {0x00}},
      {"nine bools", bools(9), {0xFF, 0x01}},
      {"bool, raw, bool",
       [](Packet& p) {
         // The first bool reserves the flag byte ahead of the raw bytes. The second goes back to
         // that byte and sets its next bit, so 0x03 stands before 9, 8, 7, 6.
         bool t = true;
         uint8_t raw[4] = {9, 8, 7, 6};
         p.doBool(t);
         p.doBytes(raw, 4);
         p.doBool(t);
       },
       {0x03, 9, 8, 7, 6}},
      {"five 2-bit commands around a uint",
       [](Packet& p) {
         // Commands fill a flag byte from its low end: 1 | 2 << 2 | 3 << 4 | 0 << 6 = 0x39. That
         // byte is then full, so the fifth command opens a new one, which lands after the two
         // bytes of the uint.
         uint8_t cmds[5] = {1, 2, 3, 0, 2};
         for (int i = 0; i < 4; ++i) p.doBits(cmds[i], 2);
         uint32_t v = 300;
         p.doUInt(v);
         p.doBits(cmds[4], 2);
       },
       {0x39, 0xAC, 0x02, 0x02}},
  };
  for (const auto& c : cases) {
    Packet w(32);
    c.ops(w);
    EXPECT_EQ(written(w), c.wire) << c.what;
  }
}

TEST_F(PacketTest, StringsAreMaskedLengthPrefixedAndEndAtZero) {
  Packet w(64);
  std::string empty, text = "Yorn", withZero("ab\0cd", 5);
  w.doCString(empty, -1);
  w.doCString(text, 16);
  w.doCString(withZero, -1);
  uint32_t after = 77;
  w.doUInt(after);
  Bytes b = written(w);
  // The empty string is just its length byte, "Yorn" takes 1 + 4 bytes and the string with a zero
  // 1 + 5, since all five characters are sent. The final uint adds one.
  ASSERT_EQ(b.size(), 1u + 5 + 6 + 1);
  EXPECT_EQ(b[0], 0x00);
  EXPECT_EQ(b[1], 4);
  EXPECT_NE(b[2], 'Y');  // masked on the wire
  // XOR of two masked bytes cancels the mask, so this holds only if neighbouring characters share
  // the same mask, whatever its value.
  EXPECT_EQ(b[2] ^ b[3], 'Y' ^ 'o');

  auto r = reader(b);
  std::string a = "x", t, z;
  r->doCString(a, -1);
  // The maximum is inclusive: four characters are accepted with a maximum of 4.
  r->doCString(t, 4);
  r->doCString(z, -1);
  uint32_t back = 0;
  r->doUInt(back);
  EXPECT_EQ(a, "");
  EXPECT_EQ(t, "Yorn");
  EXPECT_EQ(z, "ab");
  EXPECT_EQ(back, 77u);  // the bytes after the zero were skipped
  EXPECT_FALSE(r->hasFailed());
}

// One routine serialises every kind of field in both directions.
struct Sample {
  uint8_t command = 0;
  uint8_t flags = 0;
  bool flag = false;
  uint32_t u = 0;
  int32_t i = 0;
  float f = 0;
  double half = 0, single = 0;
  Vec3 v3, v2;
  NetAddress address;
  std::string name;
  uint8_t raw[3] = {};
  KivBase* object = nullptr;
  Context* screen = nullptr;

  // Runs unchanged for writing and reading, so the order of the calls is the wire layout, and
  // moving one changes it for both sides. The command, the flag bit and the bool share the first
  // flag byte. The second argument of doBit is the number of the bit within flags: 5 stands for
  // 0x20.
  void serialize(Packet& p) {
    p.doBits(command, 2);
    p.doBit(flags, 5);
    p.doBool(flag);
    p.doUInt(u);
    p.doInt(i);
    p.doFloat(f);
    p.doDoubleAsHalf(half);
    p.doDoubleAsFloat(single);
    p.doVector3(v3);
    p.doVector2(v2);
    p.doAddress(address);
    p.doCString(name, 16);
    p.doBytes(raw, 3);
    p.doPointer2(object);
    p.doPointer2(screen);
    // Carries sequence and moreFragments, which are members of the packet and not of the sample.
    p.doHeader();
  }
};

KivBase* gObject = nullptr;
Context* gScreen = nullptr;
// Stands in for the network's object map with two known ids. A null result for any other id is
// what makes a reference to an unknown object fail. It returns the base type, so checking for a
// more derived class is left to the caller.
KivBase* resolve(uint32_t id) {
  if (id == 7) return gObject;
  if (id == 9) return gScreen;
  return nullptr;
}

TEST_F(PacketTest, RoundTripOfEveryTypeThroughOneRoutine) {
  KivBase object;
  object.UID = 7;
  Context screen;
  screen.UID = 9;
  gObject = &object;
  gScreen = &screen;
  Packet::setObjectResolver(resolve);

  Sample out;
  out.command = 3;
  out.flags = 0x20;
  out.flag = true;
  out.u = 123456;
  out.i = -98765;
  out.f = -2.5f;
  out.half = 0.1;
  out.single = 0.1;
  out.v3 = {1.5f, -2.0f, 3.25f};
  out.v2 = {4.0f, 5.0f, 6.0f};
  out.address.bytes()[0] = 127;
  out.address.bytes()[3] = 1;
  out.address.setPort(23006);
  out.name = "player one";
  out.raw[0] = 0xAB;
  out.raw[2] = 0xCD;
  out.object = &object;
  out.screen = &screen;
  Packet w(256);
  w.sequence = 4242;
  w.moreFragments = true;
  out.serialize(w);
  // Writing rounds the caller's doubles to single precision and clears the 2-D vector's z.
  EXPECT_EQ(out.half, static_cast<double>(0.1f));
  EXPECT_EQ(out.single, static_cast<double>(0.1f));
  EXPECT_EQ(out.v2.z, 0.0f);

  auto r = reader(written(w));
  Sample in;
  in.flags = 0x01;  // other bits survive a read of one bit
  in.v2.z = 99.0f;  // reading sets z to 0 too
  in.half = 1e300;  // the old value never matters
  in.serialize(*r);
  ASSERT_FALSE(r->hasFailed());
  // Equal positions show that the reader used up every byte, so no field was read with a different
  // size than it was written.
  EXPECT_EQ(r->getPosition(), w.getLength());
  EXPECT_EQ(in.command, 3);
  EXPECT_EQ(in.flags, 0x21);
  EXPECT_TRUE(in.flag);
  EXPECT_EQ(in.u, 123456u);
  EXPECT_EQ(in.i, -98765);
  EXPECT_EQ(in.f, -2.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(in.half), 0.0999755859375f);
  EXPECT_EQ(in.single, static_cast<double>(0.1f));
  EXPECT_EQ(in.v3, (Vec3{1.5f, -2.0f, 3.25f}));
  EXPECT_EQ(in.v2, (Vec3{4.0f, 5.0f, 0.0f}));
  EXPECT_TRUE(in.address == out.address);
  EXPECT_EQ(in.name, "player one");
  EXPECT_EQ(in.raw[0], 0xAB);
  EXPECT_EQ(in.raw[2], 0xCD);
  EXPECT_EQ(in.object, &object);
  EXPECT_EQ(in.screen, &screen);
  EXPECT_EQ(r->sequence, 4242);
  EXPECT_TRUE(r->moreFragments);
  // The resolver would otherwise outlive this test with pointers to its local objects, and
  // ReferencesNeedARoleAndLocalObjectsCannotBeWritten expects none to be set.
  Packet::setObjectResolver(nullptr);
}

// Reading never runs past the data: a bad value fails the packet, yields the empty value, and
// every later read yields empty values too.
TEST_F(PacketTest, MalformedInputFailsTheRead) {
  KivBase plain;
  plain.UID = 7;
  gObject = &plain;
  Packet::setObjectResolver(resolve);
  // Recovers the mask by writing the one character 0x01: byte 0 is the length, and byte 1 XOR 1 is
  // the mask. The table can then hold correctly masked text without repeating the constant.
  const uint8_t m = [] {
    Packet w(4);
    std::string one = "\x01";
    w.doCString(one, -1);
    return static_cast<uint8_t>(w.getBuffer()[1] ^ 1);
  }();
  using Read = std::function<bool(Packet&)>;  // true when the value read is the empty one
  const struct {
    const char* what;
    Bytes wire;
    Read read;
  } cases[] = {
      {"infinite single",
       {0x00, 0x00, 0x80, 0x7F},
       [](Packet& p) {
         double v = 5;
         p.doDoubleAsFloat(v);
         return v == 0.0;
       }},
      {"NaN single",
       {0x00, 0x00, 0xC0, 0x7F},
       [](Packet& p) {
         double v = 5;
         p.doDoubleAsFloat(v);
         return v == 0.0;
       }},
      {"varint cut off",
       {0x80},
       [](Packet& p) {
         uint32_t v = 5;
         p.doUInt(v);
         return v == 0;
       }},
      {"varint over 5 bytes",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       [](Packet& p) {
         uint32_t v = 5;
         p.doUInt(v);
         return v == 0;
       }},
      {"signed varint cut off", {0xC0}, [](Packet& p) { return p.getInt() == 0; }},
      {"signed varint over 5 bytes",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01},
       [](Packet& p) { return p.getInt() == 0; }},
      {"half float cut off",
       {0x3C},
       [](Packet& p) {
         float f = 5;
         p.doFloat(f);
         return f == 0;
       }},
      {"raw bytes cut off",
       {1, 2},
       [](Packet& p) {
         uint8_t b[3] = {9, 9, 9};
         p.doBytes(b, 3);
         return b[0] == 0 && b[2] == 0;
       }},
      {"flag byte missing",
       {},
       [](Packet& p) {
         bool b = true;
         p.doBool(b);
         return !b;
       }},
      {"address cut off",
       {127, 0, 0},
       [](Packet& p) {
         NetAddress a;
         // A port other than 0 beforehand shows that the failed read clears the address instead of
         // leaving it half filled.
         a.setPort(5);
         p.doAddress(a);
         return a.getPort() == 0;
       }},
      {"string past the data",
       {0x05, static_cast<uint8_t>('a' ^ m)},
       [](Packet& p) {
         std::string s = "x";
         p.doCString(s, -1);
         return s.empty();
       }},
      {"string of 1024 bytes",
       {0x80, 0x08},
       [](Packet& p) {
         // 0x80 0x08 is the length 0 + 8 * 128 = 1024, the same length that the writer refuses
         // with its BUFFERSIZE check.
         std::string s = "x";
         p.doCString(s, -1);
         return s.empty();
       }},
      {"string over its maximum",
       {0x03, static_cast<uint8_t>('a' ^ m), static_cast<uint8_t>('b' ^ m), static_cast<uint8_t>('c' ^ m)},
       [](Packet& p) {
         // All three characters are present, so only the maximum of 2 can be the reason for the
         // failure.
         std::string s = "x";
         p.doCString(s, 2);
         return s.empty();
       }},
      {"unknown object",
       {0x05},
       [](Packet& p) {
         // Starts from a valid pointer, so a null afterwards must come from the read. The resolver
         // does not know id 5.
         KivBase* o = &*gObject;
         p.doPointer2(o);
         return o == nullptr;
       }},
      {"object of another class",
       {0x07},
       [](Packet& p) {
         // Id 7 resolves, but to a plain KivBase. Handing it out as a Context would give the
         // caller a pointer of the wrong type.
         Context* c = nullptr;
         return !p.doPointer2(c) && c == nullptr;
       }},
  };
  for (const auto& c : cases) {
    auto r = reader(c.wire);
    EXPECT_TRUE(c.read(*r)) << c.what;
    EXPECT_TRUE(r->hasFailed()) << c.what;
    // A failure leaves the position at the end of the data, even where bytes were refused rather
    // than missing, as with the string over its maximum.
    EXPECT_EQ(r->getPosition(), static_cast<int>(c.wire.size())) << c.what;
    uint32_t later = 5;
    r->doUInt(later);
    EXPECT_EQ(later, 0u) << c.what;
    // The failed state lasts until reset(), which makes the packet usable again.
    r->reset();
    EXPECT_FALSE(r->hasFailed()) << c.what;
  }
  Packet::setObjectResolver(nullptr);
}

TEST_F(PacketTest, ReferencesNeedARoleAndLocalObjectsCannotBeWritten) {
  auto r = reader({0x07});
  KivBase* o = nullptr;
  EXPECT_FALSE(r->doPointer2(o));  // no role: no object map
  EXPECT_TRUE(r->hasFailed());

  KivBase local;  // network id -1
  Packet w(8);
  KivBase* p = &local;
  EXPECT_NE(fatalMessage([&] { w.doPointer2(p); }).find("Statement: objectUID>=0"), std::string::npos);
  KivBase* none = nullptr;
  EXPECT_FALSE(w.doPointer2(none));
  // A null reference is the single byte 0. The refused write of the local object before it left
  // nothing in the buffer.
  EXPECT_EQ(written(w), Bytes{0x00});
}

TEST_F(PacketTest, WritesNeverPassTheCapacity) {
  using Write = std::function<void(Packet&)>;
  // Capacities are too small for the operation: 300 needs two bytes and gets one, and "abc" needs
  // four with its length and gets three.
  const struct {
    const char* what;
    int capacity;
    Write write;
  } cases[] = {
      {"varint", 1,
       [](Packet& p) {
         uint32_t v = 300;
         p.doUInt(v);
       }},
      {"signed varint", 1,
       [](Packet& p) {
         int32_t v = -64;
         p.doInt(v);
       }},
      {"raw bytes", 2,
       [](Packet& p) {
         uint8_t b[3] = {};
         p.doBytes(b, 3);
       }},
      {"flag byte", 0,
       [](Packet& p) {
         bool b = true;
         p.doBool(b);
       }},
      {"string", 3,
       [](Packet& p) {
         std::string s = "abc";
         p.doCString(s, -1);
       }},
      {"vector", 4,
       [](Packet& p) {
         Vec3 v;
         p.doVector3(v);
       }},
  };
  for (const auto& c : cases) {
    Packet w(c.capacity);
    EXPECT_NE(fatalMessage([&] { c.write(w); }).find("Packet overflow"), std::string::npos) << c.what;
    // The length must stay within the buffer even after the fatal error has interrupted the write.
    EXPECT_LE(w.getLength(), c.capacity) << c.what;
  }
  // Has ample room for 1024 characters, so it is the limit on string length that stops the write
  // and not the capacity.
  Packet w(2000);
  std::string tooLong(1024, 'a');
  EXPECT_NE(fatalMessage([&] { w.doCString(tooLong, -1); }).find("Statement: length<BUFFERSIZE"),
            std::string::npos);
}

TEST_F(PacketTest, ExtractCutsAPieceThatReadsWithTheHeader) {
  auto r = reader({1, 2, 3, 4, 5});
  r->timestamp = 12.5;
  r->sequence = 33;
  r->moreFragments = true;
  r->sourceAddress.setPort(4000);
  uint8_t first;
  // Moves the position to 1, so the pieces below must be cut from the current position and not
  // from the start.
  r->doBytes(&first, 1);

  auto none = r->extract(0);
  EXPECT_EQ(none->getLength(), 0);
  EXPECT_FALSE(none->isWriting);
  EXPECT_EQ(r->getPosition(), 1);

  auto piece = r->extract(3);
  EXPECT_EQ(r->getPosition(), 4);
  EXPECT_FALSE(piece->isWriting);
  EXPECT_EQ(written(*piece), (Bytes{2, 3, 4}));
  EXPECT_EQ(piece->getPosition(), 0);
  EXPECT_EQ(piece->timestamp, 12.5);
  EXPECT_EQ(piece->sequence, 33);
  EXPECT_TRUE(piece->moreFragments);
  EXPECT_EQ(piece->sourceAddress.getPort(), 4000);

  // Asking for too much fails the source packet, yet the result is still an empty packet and not
  // null, so a caller has to look at hasFailed().
  auto tooMuch = r->extract(2);  // one byte is left
  EXPECT_TRUE(r->hasFailed());
  EXPECT_EQ(tooMuch->getLength(), 0);
}

TEST_F(PacketTest, AppendPartAndAppendToJoinBytesAndHeaders) {
  Packet header(8);
  header.sequence = 5;
  uint32_t seq = 5;
  header.doUInt(seq);
  Packet message(16);
  uint8_t body[6] = {10, 11, 12, 13, 14, 15};
  message.doBytes(body, 6);

  // Takes three bytes of the message from offset 2 and puts them behind the header's bytes. The
  // result is sized exactly, 1 + 3 = 4, and has the header packet's sequence.
  auto datagram = header.appendPart(message, 2, 3);
  EXPECT_EQ(written(*datagram), (Bytes{5, 12, 13, 14}));
  EXPECT_EQ(datagram->getCapacity(), 4);
  EXPECT_EQ(datagram->sequence, 5);
  EXPECT_TRUE(datagram->isWriting);

  auto a = reader({1, 2});
  a->sequence = 8;
  a->timestamp = 3.0;
  auto b = reader({3});
  Packet joined(3);
  // Set to false first, so that the check below proves appendTo changed it.
  joined.isWriting = false;
  a->appendTo(joined);
  // Adds only its byte: the sequence and timestamp taken from the first fragment stay.
  b->appendTo(joined);
  EXPECT_TRUE(joined.isWriting);  // the first fragment made it a writing packet with its header
  EXPECT_EQ(joined.sequence, 8);
  EXPECT_EQ(joined.timestamp, 3.0);
  EXPECT_EQ(written(joined), (Bytes{1, 2, 3}));
  EXPECT_NE(fatalMessage([&] { b->appendTo(joined); }).find("Packet overflow"), std::string::npos);
}

TEST_F(PacketTest, CrcCoversTheRangeOrTheWholePacket) {
  const char* digits = "123456789";
  auto r = Packet::forReading(digits, 9);
  // A length of -1 covers the whole packet. The expected number is the standard CRC-32 check value
  // for these nine digits.
  EXPECT_EQ(r->crc(0, -1), 0xCBF43926u);
  EXPECT_EQ(r->crc(2, 3), calcCRC32(digits + 2, 3));
  EXPECT_EQ(r->crc(0, 0), 0u);
  // 5 + 5 passes the nine bytes of data, which is fatal and not cut short to what is there.
  EXPECT_NE(fatalMessage([&] { r->crc(5, 5); }), "");
}

}  // namespace
