// The packet reader on any bytes: a script read from the data itself picks the next operation,
// so every kind of read meets every kind of damage. What was read is written back, which must fit.
#include <string>

#include "engine/core/Kiv.h"
#include "engine/net/Packet.h"
#include "engine/screen/Context.h"
#include "fuzz/FuzzEngine.h"
#include "game/core/BezierPath.h"

namespace {

// Filled on the first input and kept for the later ones, so an id read from any input names the
// same object for the whole run.
KivBase* objects[3] = {};

// Ids count from 1: id 1 gives objects[0] and id 3 the Context, while 0 and anything above 3 give
// null.
KivBase* resolve(uint32_t id) {
  return id >= 1 && id <= 3 ? objects[id - 1] : nullptr;
}

}  // namespace

VQ4_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (objects[0] == nullptr) {
    objects[0] = new KivBase();
    objects[1] = new KivBase();
    objects[2] = new Context();
    for (int i = 0; i < 3; ++i) objects[i]->UID = i + 1;
    Packet::setObjectResolver(resolve);
  }
  auto in = Packet::forReading(data, static_cast<int>(size));
  Packet out(65536);
  // A failed read ends the script; the cap of 256 operations bounds the work for one input.
  for (int step = 0; step < 256 && !in->hasFailed(); ++step) {
    uint8_t op = 0;
    // Four bits give 0 to 15; 12 to 15 have no case and fall to the bool read.
    in->doBits(op, 4);
    switch (op) {
      case 0: {
        uint32_t v;
        in->doUInt(v);
        out.doUInt(v);
        break;
      }
      case 1: {
        int32_t v = in->getInt();
        out.doInt(v);
        break;
      }
      case 2: {
        float f;
        in->doFloat(f);
        out.doFloat(f);
        break;
      }
      case 3: {
        double d;
        in->doDoubleAsFloat(d);
        out.doDoubleAsFloat(d);
        in->doDoubleAsHalf(d);
        out.doDoubleAsHalf(d);
        break;
      }
      case 4: {
        std::string s;
        // Odd steps read with a limit of 16, even steps with -1.
        in->doCString(s, step % 2 ? 16 : -1);
        out.doCString(s, -1);
        break;
      }
      case 5: {
        plat::math::Vec3 v;
        in->doVector3(v);
        out.doVector3(v);
        in->doVector2(v);
        out.doVector2(v);
        break;
      }
      case 6: {
        NetAddress a;
        in->doAddress(a);
        out.doAddress(a);
        break;
      }
      case 7:
        in->doHeader();
        break;
      case 8: {
        KivBase* o = nullptr;
        in->doPointer2(o);
        out.doPointer2(o);
        // Ids 1 and 2 name plain KivBase objects, so this typed read also meets objects that are
        // no Context.
        Context* c = nullptr;
        in->doPointer2(c);
        break;
      }
      case 9: {
        uint32_t n;
        in->doUInt(n);
        // The mask keeps the length within 0 to 65535, so the cast cannot turn negative: 0x12345
        // becomes 0x2345, or 9029.
        auto piece = in->extract(static_cast<int>(n & 0xFFFF));
        piece->appendTo(out);
        if (piece->getLength() > 0) (void)piece->crc(0, -1);
        break;
      }
      case 10: {
        uint8_t raw[7];
        in->doBytes(raw, sizeof raw);
        out.doBytes(raw, sizeof raw);
        break;
      }
      case 11: {
        BezierPath path;
        path.serialize(*in);
        // This leaves only the switch; the loop condition then stops the script, and the half-read
        // path is neither evaluated nor written.
        if (in->hasFailed()) break;
        float angle;
        (void)path.evaluateFraction(0.5f, &angle);
        path.serialize(out);
        break;
      }
      default: {
        bool b = false;
        in->doBool(b);
        out.doBool(b);
        break;
      }
    }
  }
  (void)out.crc(0, -1);
  return 0;
}
