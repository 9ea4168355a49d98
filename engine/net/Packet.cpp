/*
 * Writes and reads the wire format through one set of do-methods, isWriting choosing the
 * direction, so both sides must make the same calls in the same order. Whole bytes go through the
 * cursor, while doBit gathers bits in a flag byte reserved at the cursor when its first bit comes.
 * Writing past the capacity is a program error raised by ensureRoom. Reading past the end goes to
 * fail, after which further reads yield zeros, nulls or empty text until reset, so a caller may
 * read a whole record and check hasFailed once.
 */
#include "engine/net/Packet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Crc32.h"
#include "engine/core/ErrorManager.h"
#include "engine/net/NetRole.h"

namespace {

// Every byte of a string on the wire is combined with this mask; peers and the master server share it.
constexpr uint8_t kStringMask = 0x5A;

// Shared by all packets; while it is set, it takes precedence over the current role's object map.
Packet::ObjectResolver objectResolver = nullptr;

uint32_t floatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float bitsFloat(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

}  // namespace

Packet::Packet(int capacity) : capacity(capacity < 0 ? 0 : capacity) {
  if (this->capacity > 0) buffer.reset(new uint8_t[static_cast<size_t>(this->capacity)]());
  reset();
}

Packet::~Packet() = default;

std::unique_ptr<Packet> Packet::forReading(const void* data, int size) {
  auto p = std::make_unique<Packet>(size);
  if (size > 0) std::memcpy(p->buffer.get(), data, static_cast<size_t>(size));
  p->isWriting = false;
  p->reset();
  return p;
}

// A zero bitMask makes the next doBit start a new flag byte. The readable length returns to the
// full capacity, so a shorter one has to be set after this call.
void Packet::reset() {
  cursor = buffer.get();
  flagByte = nullptr;
  bitMask = 0;
  bitIndex = 0;
  readableLength = capacity;
  readFailed = false;
}

void Packet::copyHeaderTo(Packet& other) const {
  other.isWriting = isWriting;
  other.sourceNode = sourceNode;
  other.sourceAddress = sourceAddress;
  other.arrival = arrival;
  other.timestamp = timestamp;
  other.sequence = sequence;
  other.moreFragments = moreFragments;
}

uint32_t Packet::crc(int offset, int length) const {
  if (length < 0) length = getLength();
  KIV_ASSERT_AS(offset >= 0 && static_cast<int64_t>(offset) + length <= capacity, "offset+length<=capacity");
  return calcCRC32(buffer.get() + offset, length);
}

// Bits still unread in the current flag byte stay with this packet; the piece starts with a flag
// byte of its own.
std::unique_ptr<Packet> Packet::extract(int n) {
  bool fits = true;
  if (isWriting)
    ensureRoom(n);
  else
    fits = canRead(n);
  auto piece = std::make_unique<Packet>(fits ? n : 0);
  copyHeaderTo(*piece);
  if (fits && n > 0) {
    std::memcpy(piece->buffer.get(), cursor, static_cast<size_t>(n));
    cursor += n;
  }
  piece->reset();
  return piece;
}

std::unique_ptr<Packet> Packet::appendPart(const Packet& source, int offset, int length) const {
  KIV_ASSERT_AS(offset >= 0 && length >= 0 && static_cast<int64_t>(offset) + length <= source.getLength(),
                "offset+length<=source.getLength()");
  int own = getLength();
  auto joined = std::make_unique<Packet>(own + length);
  copyHeaderTo(*joined);
  if (own > 0) std::memcpy(joined->buffer.get(), buffer.get(), static_cast<size_t>(own));
  if (length > 0)
    std::memcpy(joined->buffer.get() + own, source.buffer.get() + offset, static_cast<size_t>(length));
  // A writing packet takes its length from the cursor, so it must stand behind the last byte; a
  // reading one already has its full capacity as length.
  joined->cursor = joined->buffer.get() + own + length;
  return joined;
}

void Packet::appendTo(Packet& target) const {
  // The copied header may come from a packet in reading mode, so writing is switched back on
  // before the bytes go in.
  if (target.getPosition() == 0) {
    copyHeaderTo(target);
    target.isWriting = true;
  }
  int n = getLength();
  target.ensureRoom(n);
  if (n > 0) std::memcpy(target.cursor, buffer.get(), static_cast<size_t>(n));
  target.cursor += n;
}

int Packet::getLength() const {
  return isWriting ? getPosition() : readableLength;
}

void Packet::setObjectResolver(ObjectResolver resolver) {
  objectResolver = resolver;
}

// With the cursor at the end, nothing behind the bad value can be taken for data.
void Packet::fail() {
  readFailed = true;
  cursor = buffer.get() + readableLength;
}

bool Packet::canRead(int n) {
  if (readFailed) return false;
  // The sum is made in 64 bits, so that a huge n cannot overflow and pass the test.
  if (n < 0 || getPosition() + static_cast<int64_t>(n) > readableLength) {
    fail();
    return false;
  }
  return true;
}

void Packet::ensureRoom(int n) {
  if (n < 0 || getPosition() + static_cast<int64_t>(n) > capacity)
    KIV_ERROR("Packet overflow: %d more bytes do not fit into %d (%d written).", n, capacity, getPosition());
}

void Packet::doBytes(void* data, int n) {
  if (isWriting) {
    ensureRoom(n);
    if (n > 0) std::memcpy(cursor, data, static_cast<size_t>(n));
    cursor += n;
    return;
  }
  if (!canRead(n)) {
    // The caller gets zeros rather than whatever its buffer held before.
    if (n > 0) std::memset(data, 0, static_cast<size_t>(n));
    return;
  }
  if (n > 0) std::memcpy(data, cursor, static_cast<size_t>(n));
  cursor += n;
}

void Packet::doBit(uint8_t& variable, int bitNumber) {
  // The mask becomes 0 on first use and after the eighth bit, when 0x80 is shifted out of the
  // byte; either way a new flag byte is needed. For a bool, an integer and another bool, the flag
  // byte comes first, then the integer, and the second bool goes back into bit 1 of that first
  // byte.
  bitMask = static_cast<uint8_t>(bitMask << 1);
  ++bitIndex;
  if (bitMask == 0) {
    if (isWriting) {
      ensureRoom(1);
      *cursor = 0;
    } else if (!canRead(1)) {
      // The mask stays 0, so later calls come here again and also clear their bits.
      variable = static_cast<uint8_t>(variable & ~(1u << bitNumber));
      return;
    }
    flagByte = cursor++;
    bitMask = 1;
    bitIndex = 0;
  }
  if (isWriting) {
    if (variable & (1u << bitNumber)) *flagByte |= bitMask;
  } else if (readFailed) {
    // A failure elsewhere also clears the bits left in a flag byte that was read before it.
    variable = static_cast<uint8_t>(variable & ~(1u << bitNumber));
  } else if (*flagByte & bitMask) {
    variable = static_cast<uint8_t>(variable | (1u << bitNumber));
  } else {
    variable = static_cast<uint8_t>(variable & ~(1u << bitNumber));
  }
}

void Packet::doBits(uint8_t& variable, int count) {
  for (int i = 0; i < count; ++i) doBit(variable, i);
}

void Packet::doBool(bool& flag) {
  uint8_t v = flag ? 1 : 0;
  doBit(v, 0);
  if (!isWriting) flag = (v & 1) != 0;
}

// Seven bits to a byte, lowest first, with 0x80 set while more follow: 300 is written as AC 02.
// Values below 128 take one byte, and the largest take five.
void Packet::doUInt(uint32_t& value) {
  if (isWriting) {
    uint32_t v = value;
    do {
      ensureRoom(1);
      uint8_t b = v & 0x7F;
      v >>= 7;
      if (v != 0) b |= 0x80;
      *cursor++ = b;
    } while (v != 0);
    return;
  }
  uint32_t result = 0;
  for (int i = 0; i < 5; ++i) {
    if (!canRead(1)) {
      value = 0;
      return;
    }
    uint8_t b = *cursor++;
    // The fifth byte holds bits 28 to 31: more is no 32-bit value.
    if (i == 4 && (b & 0x70)) break;
    result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      value = result;
      return;
    }
  }
  // Reached when the fifth byte has bits too many or announces a sixth.
  fail();
  value = 0;
}

// Sign and magnitude: the first byte holds six bits of magnitude, 0x40 for the sign and 0x80 for
// more, and the later ones hold seven bits each. So -100 is written as E4 01, and -63 to 63 fit in
// one byte.
void Packet::doInt(int32_t& value) {
  if (isWriting) {
    // Negating in unsigned arithmetic also works for -2147483648, whose positive counterpart is no
    // int32_t.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    uint8_t first = magnitude & 0x3F;
    if (value < 0) first |= 0x40;
    uint32_t rest = magnitude >> 6;
    if (rest != 0) first |= 0x80;
    ensureRoom(1);
    *cursor++ = first;
    while (rest != 0) {
      ensureRoom(1);
      uint8_t b = rest & 0x7F;
      rest >>= 7;
      if (rest != 0) b |= 0x80;
      *cursor++ = b;
    }
    return;
  }
  if (!canRead(1)) {
    value = 0;
    return;
  }
  uint8_t first = *cursor++;
  uint32_t magnitude = first & 0x3F;
  bool more = (first & 0x80) != 0;
  for (int i = 0; more; ++i) {
    if (i == 4 || !canRead(1)) {
      fail();
      value = 0;
      return;
    }
    uint8_t b = *cursor++;
    // The fifth byte holds bits 27 to 31 of the magnitude: more is no 32-bit value.
    if (i == 3 && (b & 0x60)) {
      fail();
      value = 0;
      return;
    }
    // The four possible further bytes land at bits 6, 13, 20 and 27.
    magnitude |= static_cast<uint32_t>(b & 0x7F) << (6 + 7 * i);
    more = (b & 0x80) != 0;
  }
  bool negative = (first & 0x40) != 0;
  if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) {  // would come out with the other sign
    fail();
    value = 0;
    return;
  }
  value = negative ? static_cast<int32_t>(0u - magnitude) : static_cast<int32_t>(magnitude);
}

// One sign bit, five of exponent and ten of mantissa, the lower mantissa bits being cut off rather
// than rounded. NaN becomes 0. Unlike in the IEEE half format, the top exponent is an ordinary
// one, so no infinity exists and magnitudes up to 130000 fit.
uint16_t Packet::floatToHalf(float value) {
  if (value == 0.0f || value != value) return 0;
  if (value > 0) {
    // Tiny values are replaced by one that encodes as 0x0010: a nonzero number must not turn into
    // the pattern reserved for zero.
    if (value < 0.000031f) value = bitsFloat(0x380205FF);
    if (value > 130000.0f) value = 130000.0f;
  } else {
    if (value < -130000.0f) value = -130000.0f;
    if (value > -0.000031f) value = bitsFloat(0xB80205FF);
  }
  uint32_t u = floatBits(value);
  uint32_t sign = (u >> 31) & 1;
  // The clamping above keeps the float's exponent within 112 to 143, which gives 0 to 31 here. For
  // 1.0 it is 127, hence 15, and the result is 0x3C00.
  uint32_t exponent = (((u >> 23) & 0xFF) - 112) & 0x1F;
  uint32_t mantissa = (u >> 13) & 0x3FF;
  return static_cast<uint16_t>((sign << 15) | (exponent << 10) | mantissa);
}

float Packet::halfToFloat(uint16_t bits) {
  if (bits == 0) return 0.0f;
  uint32_t sign = (bits >> 15) & 1;
  // The exponent is at most 143, so any 16 bits give a finite float and doFloat needs no check for
  // infinities.
  uint32_t exponent = ((bits >> 10) & 0x1F) + 112;
  uint32_t mantissa = bits & 0x3FF;
  return bitsFloat((sign << 31) | (exponent << 23) | (mantissa << 13));
}

void Packet::doFloat(float& value) {
  uint8_t b[2];
  if (isWriting) {
    uint16_t h = floatToHalf(value);
    b[0] = h & 0xFF;
    b[1] = static_cast<uint8_t>(h >> 8);
  }
  doBytes(b, 2);
  if (!isWriting) value = halfToFloat(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

// Reading never converts the caller's old value: it may be anything, even out of a float's range.
void Packet::doDoubleAsHalf(double& value) {
  float f = isWriting ? static_cast<float>(value) : 0.0f;
  doFloat(f);
  value = isWriting ? static_cast<double>(static_cast<float>(value)) : f;
}

void Packet::doDoubleAsFloat(double& value) {
  float f = isWriting ? static_cast<float>(value) : 0.0f;
  uint8_t b[4];
  if (isWriting) {
    uint32_t u = floatBits(f);
    // Shifting puts the lowest byte first whatever the machine's own byte order.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  }
  doBytes(b, 4);
  if (isWriting) {
    // The writer goes on with the rounded value, the same one the reader gets.
    value = f;
    return;
  }
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(b[i]) << (8 * i);
  float read = bitsFloat(u);
  // Infinities and NaNs never come from a sound writer: the reading fails.
  if (!std::isfinite(read)) {
    fail();
    read = 0.0f;
  }
  value = read;
}

void Packet::doVector3(plat::math::Vec3& vector) {
  doFloat(vector.x);
  doFloat(vector.y);
  doFloat(vector.z);
}

void Packet::doVector2(plat::math::Vec3& vector) {
  doFloat(vector.x);
  doFloat(vector.y);
  vector.z = 0.0f;
}

void Packet::doAddress(NetAddress& address) {
  uint8_t b[6];
  if (isWriting) {
    std::memcpy(b, address.bytes(), 4);
    b[4] = address.getPort() & 0xFF;
    b[5] = static_cast<uint8_t>(address.getPort() >> 8);
  }
  doBytes(b, 6);
  if (!isWriting) {
    address.clear();
    std::memcpy(address.bytes(), b, 4);
    address.setPort(static_cast<uint16_t>(b[4] | (b[5] << 8)));
  }
}

void Packet::doHeader() {
  uint32_t s = static_cast<uint32_t>(sequence);
  doUInt(s);
  // A number above 2147483647 comes out negative here.
  if (!isWriting) sequence = static_cast<int32_t>(s);
  doBool(moreFragments);
}

bool Packet::doPointer2(KivBase*& object) {
  if (isWriting) {
    uint32_t id = 0;
    if (object != nullptr) {
      int32_t objectUID = object->UID;
      KIV_ASSERT_AS(objectUID >= 0, "objectUID>=0");
      id = static_cast<uint32_t>(objectUID);
    }
    doUInt(id);
    return object != nullptr;
  }
  uint32_t id = 0;
  doUInt(id);
  object = nullptr;
  // Null and a failed read both return false; hasFailed tells them apart.
  if (id == 0 || readFailed) return false;
  KivBase* found = objectResolver              ? objectResolver(id)
                   : currentNetRole != nullptr ? currentNetRole->lookupObject(id)
                                               : nullptr;
  // An unknown id fails the packet instead of passing for null.
  if (found == nullptr) {
    fail();
    return false;
  }
  object = found;
  return true;
}

void Packet::doCString(std::string& text, int maxLength) {
  if (isWriting) {
    // The text as a reader sees it: up to its first NUL.
    uint32_t length = static_cast<uint32_t>(std::min(text.size(), text.find('\0')));
    KIV_ASSERT_AS(length < BUFFERSIZE, "length<BUFFERSIZE");
    doUInt(length);
    ensureRoom(static_cast<int>(length));
    for (uint32_t i = 0; i < length; ++i) *cursor++ = static_cast<uint8_t>(text[i]) ^ kStringMask;
    return;
  }
  uint32_t length = 0;
  doUInt(length);
  text.clear();
  if (readFailed) return;
  // The length is tested before canRead, so the cast to int cannot go wrong.
  if (length >= BUFFERSIZE || (maxLength >= 0 && length > static_cast<uint32_t>(maxLength)) ||
      !canRead(static_cast<int>(length))) {
    fail();
    return;
  }
  for (uint32_t i = 0; i < length; ++i) {
    char c = static_cast<char>(*cursor++ ^ kStringMask);
    if (c == 0) {
      // An embedded NUL ends the text, but the rest is skipped so that the next field starts in
      // the right place: with length 5 and a NUL at index 2, two more bytes are passed.
      cursor += length - i - 1;
      break;
    }
    text += c;
  }
}

int Packet::getInt() {
  int32_t v = 0;
  doInt(v);
  return v;
}

void Packet::setReceived(int length) {
  isWriting = false;
  // Must come before the length is set, since reset makes the whole capacity readable.
  reset();
  readableLength = length < 0 ? 0 : (length > capacity ? capacity : length);
}
