#pragma once

// The about window: the version and where to reach the makers.

#include "SecondaryWindow.h"

namespace Ui {
class TForm7;
}

class TForm7 : public SecondaryWindow {
  Q_OBJECT

 public:
  TForm7();
  ~TForm7() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Button1Click();

  Ui::TForm7* ui;
  bool labelsReady_ = false;
};
