// The story scenes by class name, for the overlay stacks that build them. Each scene's source
// registers its class with VQ4_REGISTER_CUTSCENE(Class); a stack builds every scene of its table,
// and one that is not registered is fatal. Scenes are not classes of the run-time registry: the
// class ids that every machine must agree on stay as they are.
#pragma once

#include <string>
#include <type_traits>

class ContextCutscene;
class SoundStream;

class CutsceneRegistry {
 public:
  // What a stack's table gives a scene: a journey map's stop and music; 0 and none otherwise.
  struct Arguments {
    int stop = 0;
    SoundStream* music = nullptr;
  };
  using Factory = ContextCutscene* (*)(const Arguments& arguments);

  // Made before start-up, by the registrations.
  static void add(const char* className, Factory factory);
  // Null for a scene that no source registered; fatal for a name registered twice.
  static Factory find(const std::string& className);
  // Puts a factory (or none) under a name in place of what it had, and returns that: how tests put
  // stand-ins in the place of scenes.
  static Factory replace(const std::string& className, Factory factory);

  // A scene made from its stop and music, when its constructor takes them, else from nothing.
  template <class Scene>
  static ContextCutscene* make(const Arguments& arguments) {
    if constexpr (std::is_constructible_v<Scene, int, SoundStream*>)
      return new Scene(arguments.stop, arguments.music);
    else
      return new Scene();
  }

  struct Registration {
    Registration(const char* className, Factory factory) { add(className, factory); }
  };
};

#define VQ4_REGISTER_CUTSCENE(Class) \
  static const CutsceneRegistry::Registration Class##Registration(#Class, &CutsceneRegistry::make<Class>)
