#pragma once

// The example window: one large picture of the method on a weekly chart.

#include <memory>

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
  std::unique_ptr<Ui::ExampleWindow> ui;
};
