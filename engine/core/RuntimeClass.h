// The record of one registered class: its registered name, its id after sorting, its parent and
// its factory. Each registered class owns one static record, made before main() runs.
#pragma once

#include <cstdint>
#include <string>

class RuntimeClass;
class RuntimeClassManager;

// Base of every object whose class is registered: the class-record accessor comes first.
class RuntimeObject {
 public:
  virtual const RuntimeClass* getRuntimeClass() const = 0;
  virtual ~RuntimeObject() = default;
};

class RuntimeClass {
 public:
  using Factory = RuntimeObject* (*)();
  enum NameKind { Plain, Hashed };

  // A root class passes its own record as the parent. The record joins the program's registry,
  // or the given one (tests build their own).
  RuntimeClass(const std::string& name, const RuntimeClass* parent, Factory factory,
               RuntimeClassManager* registry = nullptr);
  virtual ~RuntimeClass() = default;
  RuntimeClass(const RuntimeClass&) = delete;
  RuntimeClass& operator=(const RuntimeClass&) = delete;

  RuntimeObject* createInstance() const { return factory ? factory() : nullptr; }
  // True when this record is `other` or one of its descendants.
  bool isKindOf(const RuntimeClass* other) const;

  // "_%08x" of h = h * 33 + c over the name's characters taken as signed bytes.
  static std::string hashName(const std::string& name);

  template <class T>
  static RuntimeObject* make() {
    return new T();
  }

  const std::string name;
  int32_t id = -1;
  const Factory factory;
  RuntimeClass* pNextClass = nullptr;
  const RuntimeClass* const pParent;
};

// In the class body: the record and its accessor.
#define KIV_DECLARE_CLASS()                              \
 public:                                                 \
  static RuntimeClass classRecord;                       \
  const RuntimeClass* getRuntimeClass() const override { \
    return &classRecord;                                 \
  }

// In the source file, next to the class: one record for the class, registered before main().
// Kind is Plain or Hashed; the factory is RuntimeClass::make<Class> or nullptr.
#define KIV_REGISTER_CLASS(Class, Parent, Kind, Factory)                                                  \
  RuntimeClass Class::classRecord(                                                                        \
      (RuntimeClass::Kind == RuntimeClass::Plain) ? std::string(#Class) : RuntimeClass::hashName(#Class), \
      &Parent::classRecord, Factory)
