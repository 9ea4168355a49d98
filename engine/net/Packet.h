// The two-way bit stream of every serialisation: one routine per class writes or reads through
// it by the stream's direction. Raw bytes, variable-length integers and single bits gathered into
// flag bytes reserved in line. Reading never stops the program: a bad read marks the packet failed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/KivBase.h"
#include "engine/net/NetAddress.h"
#include "platform/Math.h"

class Node;

class Packet : public KivBase {
 public:
  static constexpr int BUFFERSIZE = 1024;  // strings are shorter than this

  explicit Packet(int capacity);
  ~Packet() override;

  // A packet in reading mode over a copy of the bytes.
  static std::unique_ptr<Packet> forReading(const void* data, int size);

  void reset();
  bool hasFailed() const { return readFailed; }
  // A reader that finds a value it must refuse (a wrong class, a value out of range) fails the packet.
  void markFailed() { fail(); }
  void copyHeaderTo(Packet& other) const;

  // The CRC-32 of `length` bytes of the buffer from `offset`; a negative length: the packet's length.
  uint32_t crc(int offset, int length) const;
  // A new packet of the next n bytes, with this packet's header, reset (so a piece of a received
  // datagram reads). The cursor moves past them. Past the readable data: a failed read and an
  // empty piece.
  std::unique_ptr<Packet> extract(int n);
  // A new packet of this packet's bytes followed by `length` bytes of `source` from `offset`,
  // with this packet's header and the cursor after the last byte.
  std::unique_ptr<Packet> appendPart(const Packet& source, int offset, int length) const;
  // This packet's bytes at the target's cursor; an empty target first takes the header and writes.
  void appendTo(Packet& target) const;

  void doBytes(void* data, int n);
  void doBit(uint8_t& variable, int bitNumber);
  void doBits(uint8_t& variable, int count);
  void doBool(bool& flag);
  void doUInt(uint32_t& value);
  void doInt(int32_t& value);
  void doFloat(float& value);
  void doDoubleAsHalf(double& value);
  void doDoubleAsFloat(double& value);
  void doVector3(plat::math::Vec3& vector);
  // x and y only; z becomes 0 on both sides.
  void doVector2(plat::math::Vec3& vector);
  void doAddress(NetAddress& address);
  void doHeader();
  // An object reference as its network id, 0 for null; true when the reference is not null.
  bool doPointer2(KivBase*& object);
  // A received object that is not a T fails the read instead of being cast to one.
  template <class T>
  bool doPointer2(T*& object) {
    KivBase* base = object;
    bool set = doPointer2(base);
    if (isWriting) return set;
    if (base != nullptr && !base->getRuntimeClass()->isKindOf(&T::classRecord)) {
      fail();
      base = nullptr;
      set = false;
    }
    object = static_cast<T*>(base);
    return set;
  }
  // maxLength < 0: no limit beyond BUFFERSIZE.
  void doCString(std::string& text, int maxLength);
  int getInt();

  // Bytes written so far while writing; the readable length while reading.
  int getLength() const;
  int getCapacity() const { return capacity; }
  const uint8_t* getBuffer() const { return buffer.get(); }
  uint8_t* getBuffer() { return buffer.get(); }
  // Reading mode from the start over the first `length` bytes of the buffer, where a received
  // datagram was put (clamped to the capacity).
  void setReceived(int length);
  int getPosition() const { return static_cast<int>(cursor - buffer.get()); }

  // How a received reference finds its object. Without one set: the current role's object map,
  // and null while no role runs.
  using ObjectResolver = KivBase* (*)(uint32_t id);
  static void setObjectResolver(ObjectResolver resolver);

  // The 16-bit float of the wire.
  static uint16_t floatToHalf(float value);
  static float halfToFloat(uint16_t bits);

  bool isWriting = true;
  Node* sourceNode = nullptr;
  NetAddress sourceAddress;
  plat::net::Arrival arrival;  // where a received datagram came in
  double timestamp = 0.0;
  int32_t sequence = -1;
  bool moreFragments = false;

 private:
  bool canRead(int n);
  void ensureRoom(int n);
  void fail();  // marks the read failed and moves the cursor to the end

  uint8_t* flagByte = nullptr;
  uint8_t bitMask = 0;
  int32_t bitIndex = 0;
  int32_t capacity;
  int32_t readableLength = 0;
  std::unique_ptr<uint8_t[]> buffer;
  uint8_t* cursor = nullptr;
  bool readFailed = false;
};
