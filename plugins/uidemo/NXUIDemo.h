#pragma once

#include <string>

#include "host/NXPlugin.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"
#include "plugins/uidemo/NXUIDemoRows.h"

// A demo screen for the examples/ui page script: `show:` puts a title and a table of
// NXUIDemoRows::count rows on the key window's root view and presents an alert with two actions;
// the action the user taps answers the call ({"action": TITLE}). Without a key window the call
// answers the error -1. Main thread only.
class NXUIDemo : public NXPlugin {
  OBJC_CLASS(NXUIDemo, NXPlugin);

  void show(Ref<NXMethod> method);

 private:
  void removeScreen();

  Ref<UILabel> title_;
  Ref<UITableView> table_;
  Ref<NXUIDemoRows> rows_;  // the table holds its data source weakly
};
