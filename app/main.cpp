/*
 * Runs one static application object, destroyed only after main returns runApp's result.
 */
#include "app/CkivDX8frameworkApp.h"
#include "platform/App.h"

int main(int argc, char** argv) {
  static CkivDX8frameworkApp app;
  return plat::runApp(app, argc, argv);
}
