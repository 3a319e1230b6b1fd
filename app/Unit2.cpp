#include "Unit2.h"

TForm2::TForm2(QWidget* parent) : QWidget(parent) {
  // Closing a secondary window only hides it; the main window alone ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
}
