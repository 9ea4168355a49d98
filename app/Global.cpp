#include "app/Global.h"

#include "engine/core/ErrorManager.h"
#include "engine/core/FileManager.h"
#include "engine/core/Kiv.h"
#include "engine/core/RuntimeClassManager.h"
#include "engine/net/NetConnection.h"
#include "engine/net/NetRole.h"
#include "engine/screen/ContextManager.h"
#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Sys.h"

Global* global = nullptr;

Global::Global() : netRole(currentNetRole) {}

Global::~Global() {
  delete pContextManager;
  pContextManager = nullptr;
  delete pBlankScreen;
  pBlankScreen = nullptr;
  delete pResourceNode;
  pResourceNode = nullptr;
  NetConnection::deinitWSA();
  delete kiv;
  kiv = nullptr;
}

void Global::init() {
  RuntimeClassManager* m = RuntimeClassManager::getInstance();
  m->sortClasses();
  new Kiv();
  NetConnection::initWSA();
  KIV_ASSERT_AS(!m->bBadClasses, "!m->bBadClasses");

  pResourceNode = new KivBase();
  if (plat::Window* w = plat::mainWindow()) w->show();

  kiv->pFileManager->useWad("VQ4Yorn.dat");

  plat::sys::crtSrand(plat::clock::tickMs());
  pContextManager = new ContextManager();

  auto* blank = new Context();
  blank->clearColour = 0xFF000000;
  pBlankScreen = blank;
  pContextManager->push(blank);
}
