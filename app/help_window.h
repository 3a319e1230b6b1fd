#pragma once

// The help window: two pictures of the calculator in use, and a button to
// the example.

#include <memory>

#include "secondary_window.h"

namespace Ui {
class HelpWindow;
}

class HelpWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  HelpWindow();
  ~HelpWindow() override;

  void SetExampleWindow(SecondaryWindow* example) { example_ = example; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OpenExample();

  std::unique_ptr<Ui::HelpWindow> ui;
  SecondaryWindow* example_ = nullptr;
};
