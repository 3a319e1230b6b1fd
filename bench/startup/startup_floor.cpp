// The least a Qt Widgets program with the calculator's window can cost: the
// same form (menus, group boxes, fields, button and labels, with the same
// geometry, palette and fonts), built from the calculator's own .ui file, and
// nothing behind it. No icon, translator, font substitution, resources or
// other windows, so that what the calculator spends beyond this is its own.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMainWindow>

#include "ui_calculator_window.h"

namespace {

class FloorWindow : public QMainWindow {
 public:
  FloorWindow() {
    form_.setupUi(this);
    // The calculator's window: no maximise box, and its client area fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    // Labels take the size of their text, as the calculator's do.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    form_.calculateButton->setFocus();
  }

 private:
  Ui::CalculatorWindow form_;
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  FloorWindow window;
  window.show();
  return application.exec();
}
