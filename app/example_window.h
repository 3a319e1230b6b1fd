#pragma once

// The example window: one large picture of the method on a weekly chart.

#include "secondary_window.h"
#include "ui_example_window.h"

class ExampleWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  ExampleWindow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Ui::ExampleWindow ui;
};
