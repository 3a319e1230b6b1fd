#pragma once

// The help window: two pictures of the calculator in use, and a button to
// the example.

#include "secondary_window.h"
#include "ui_help_window.h"

class HelpWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  HelpWindow();

  void SetExampleWindow(SecondaryWindow* example) { example_ = example; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OpenExample();

  Ui::HelpWindow ui;
  SecondaryWindow* example_ = nullptr;
};
