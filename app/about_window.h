#pragma once

// The about window: the version and where to reach the makers.

#include "secondary_window.h"
#include "ui_about_window.h"

class AboutWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  AboutWindow();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DescribeByText();

  Ui::AboutWindow ui;
  bool labelsReady_ = false;
};
