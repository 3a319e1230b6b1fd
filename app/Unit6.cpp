#include "Unit6.h"

TForm6::TForm6(QWidget* parent) : QWidget(parent) {
  // Closing a secondary window only hides it; the main window alone ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
}
