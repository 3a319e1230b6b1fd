#pragma once

// The about window: the version and where to reach the makers.

#include <memory>

#include "secondary_window.h"

namespace Ui {
class AboutWindow;
}

class AboutWindow : public SecondaryWindow {
  Q_OBJECT

 public:
  AboutWindow();
  ~AboutWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void DescribeByText();

  std::unique_ptr<Ui::AboutWindow> ui;
  bool labelsReady_ = false;
};
