#pragma once

// The example window: one large picture of the method on a weekly chart.

#include "SecondaryWindow.h"

namespace Ui {
class TForm2;
}

class TForm2 : public SecondaryWindow {
  Q_OBJECT

 public:
  TForm2();
  ~TForm2() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Ui::TForm2* ui;
};
