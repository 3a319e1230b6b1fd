#pragma once

// The calculator window: three fields for A, B and C, the button that
// calculates and three result labels, with the menu to the other windows.

#include <QMainWindow>

#include <vector>

#include "SecondaryWindow.h"
#include "core/target_levels.h"

class QKeyEvent;
class QLineEdit;

namespace Ui {
class TForm1;
}

class TForm1 : public QMainWindow {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // The windows shown by the menu: example, help, about.
  // The decimal separator that the fields and the results use: the user
  // locale's, read when the window is made and again when the locale changes.
  char16_t DecimalSeparator() const { return separator_; }
  void SetDecimalSeparator(char16_t separator) { separator_ = separator; }

  void SetSecondaryWindows(SecondaryWindow* example, SecondaryWindow* help, SecondaryWindow* about);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Button1Click();
  bool Edit1KeyPress(QKeyEvent* key);
  bool Edit2KeyPress(QKeyEvent* key);
  bool Edit3KeyPress(QKeyEvent* key);
  void N11Click();
  void N21Click();
  void N1Click();

  void ShowTargets(const core::TargetTexts& texts);
  void CentreOnDesktop();
  void MinimiseWithApplication();

  Ui::TForm1* ui;
  SecondaryWindow* example_ = nullptr;
  SecondaryWindow* help_ = nullptr;
  SecondaryWindow* about_ = nullptr;
  std::vector<SecondaryWindow*> hiddenWithApplication_;
  char16_t separator_;
  bool centred_ = false;
  bool frameKnown_ = false;
};
