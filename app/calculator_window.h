#pragma once

// The calculator window: three fields for A, B and C, the button that
// calculates and three result labels, with the menu to the other windows.

#include <QMainWindow>
#include <memory>
#include <vector>

#include "core/target_levels.h"
#include "secondary_window.h"

namespace Ui {
class CalculatorWindow;
}

class ResultsNotice;

class CalculatorWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit CalculatorWindow(QWidget* parent = nullptr);
  ~CalculatorWindow() override;

  // The decimal separator that the fields and the results use: the user
  // locale's, read when the window is made and again when the locale changes.
  char16_t DecimalSeparator() const { return separator_; }
  void SetDecimalSeparator(char16_t separator);

  // The reading order of the locale, which only the menu bar follows: its
  // two items right-justified and ordered from the right in a right-to-left
  // locale. Its drop-down and everything else read left to right.
  void SetMenuReadingOrder(Qt::LayoutDirection direction);

  // The windows shown by the menu: example, help, about.
  void SetSecondaryWindows(SecondaryWindow* example, SecondaryWindow* help, SecondaryWindow* about);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Calculate();
  void ShowExample();
  void ShowHelp();
  void ShowAbout();

  void ToggleMenuFromKeyboard();
  void LeaveMenu();

  void ShowTargets(const core::TargetTexts& texts);
  void CentreOnDesktop();
  void MinimiseWithApplication();

  std::unique_ptr<Ui::CalculatorWindow> ui;
  ResultsNotice* notice_ = nullptr;
  SecondaryWindow* example_ = nullptr;
  SecondaryWindow* help_ = nullptr;
  SecondaryWindow* about_ = nullptr;
  std::vector<SecondaryWindow*> hiddenWithApplication_;
  char16_t separator_;
  bool centred_ = false;
  bool frameKnown_ = false;
};
