// The dictionary of named resources (textures, skins, sounds, music, fonts). While resources are
// registered it shows the loading progress, one frame per resource, scaled by the count that the
// previous run registered ("totalLoaded"). It owns none of them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/core/RuntimeClass.h"

class KivBase;

class ResourceManager : public RuntimeObject {
  KIV_DECLARE_CLASS()

 public:
  ResourceManager();
  ~ResourceManager() override;

  // A name is registered once (fatal otherwise); one object may stand under several names.
  void addResource(const std::string& name, KivBase* object, bool bShowProgress);
  // Null when not registered and not required; fatal when required.
  KivBase* find(const std::string& name, bool required);
  // A required resource of a class (a texture, a skin, a sound): fatal when it is missing or of
  // another class.
  KivBase* findKind(const std::string& name, const RuntimeClass* kind);
  template <class T>
  T* get(const std::string& name) {
    return static_cast<T*>(findKind(name, &T::classRecord));
  }
  void showProgress();

  int32_t progressCount = 0;
  int32_t totalLoaded = 100;
  // Cleared when the loading stopped part way (a close came): the count it stopped at is no total.
  bool bLoadedAll = true;

 private:
  std::unordered_map<std::string, KivBase*> map;
};
