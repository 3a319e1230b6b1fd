#pragma once

// The help window: two pictures of the calculator in use, and a button to
// the example.

#include "SecondaryWindow.h"

namespace Ui {
class TForm6;
}

class TForm6 : public SecondaryWindow {
  Q_OBJECT

 public:
  TForm6();
  ~TForm6() override;

  void SetExampleWindow(SecondaryWindow* example) { example_ = example; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Button1Click();

  Ui::TForm6* ui;
  SecondaryWindow* example_ = nullptr;
};
