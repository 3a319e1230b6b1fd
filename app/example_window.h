#pragma once

// The example window: one large picture of the method on a weekly chart.

#include "secondary_window.h"

namespace Ui {
class ExampleWindow;
}

class ExampleWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  ExampleWindow();
  ~ExampleWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Ui::ExampleWindow* ui;
};
