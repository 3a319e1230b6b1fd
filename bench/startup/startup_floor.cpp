// The least a Qt Widgets program with the calculator's window can cost: the
// same window, menus, group boxes, fields, button and labels, with the same
// geometry, palette and fonts, and nothing behind them. No icon, translator,
// font substitution, resources or other windows, so that what the calculator
// spends beyond this is its own.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPushButton>
#include <QString>

namespace {

QFont WindowFont() {
  QFont font;
  font.setFamily(QStringLiteral("MS Sans Serif"));
  font.setPointSize(8);
  return font;
}

QLabel* AddLabel(QWidget* parent, const QRect& geometry, const QString& text) {
  auto* label = new QLabel(parent);
  label->setGeometry(geometry);
  label->setAutoFillBackground(true);
  label->setText(text);
  label->setTextFormat(Qt::PlainText);
  label->adjustSize();  // labels take the size of their text, as the calculator's do
  return label;
}

QLineEdit* AddField(QWidget* parent, const QRect& geometry, const QString& name) {
  auto* edit = new QLineEdit(parent);
  edit->setGeometry(geometry);
  edit->setAccessibleName(name);
  return edit;
}

void AddResult(QWidget* parent, const QRect& geometry, const QString& text) {
  AddLabel(parent, geometry, text)->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

class FloorWindow : public QMainWindow {
 public:
  FloorWindow() {
    resize(279, 221);
    QPalette palette;
    const QColor face(160, 160, 164);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      palette.setColor(group, QPalette::Window, face);
    }
    setPalette(palette);
    setFont(WindowFont());
    setWindowTitle(QStringLiteral("Расчет уровней Кастерби"));

    auto* central = new QWidget(this);
    central->setMinimumSize(279, 200);
    central->setMaximumSize(279, 200);

    auto* button = new QPushButton(QStringLiteral("Посчитать"), central);
    button->setGeometry(104, 152, 75, 25);
    button->setAutoDefault(true);

    auto* data = new QGroupBox(QStringLiteral("Данные"), central);
    data->setGeometry(0, 0, 113, 129);
    AddLabel(data, QRect(16, 24, 7, 13), QStringLiteral("A"));
    AddLabel(data, QRect(16, 56, 7, 13), QStringLiteral("B"));
    AddLabel(data, QRect(16, 88, 7, 13), QStringLiteral("C"));
    QLineEdit* fields[] = {
        AddField(data, QRect(40, 24, 49, 21), QStringLiteral("A")),
        AddField(data, QRect(40, 56, 49, 21), QStringLiteral("B")),
        AddField(data, QRect(40, 88, 49, 21), QStringLiteral("C")),
    };

    auto* targets = new QGroupBox(QStringLiteral("Цели"), central);
    targets->setGeometry(120, 0, 153, 129);
    AddResult(targets, QRect(12, 28, 37, 13), QStringLiteral("СОР =  "));
    AddResult(targets, QRect(11, 52, 30, 13), QStringLiteral("ОР =  "));
    AddResult(targets, QRect(12, 76, 37, 13), QStringLiteral("ХОР =  "));
    setCentralWidget(central);

    auto* bar = new QMenuBar(this);
    bar->setGeometry(0, 0, 279, 21);
    bar->setNativeMenuBar(false);
    auto* help = new QMenu(QStringLiteral("Помощь"), bar);
    help->setFont(WindowFont());
    help->addAction(new QAction(QStringLiteral("Пример &1"), this));
    help->addAction(new QAction(QStringLiteral("Пример &2"), this));
    bar->addAction(help->menuAction());
    bar->addAction(new QAction(QStringLiteral("О программе"), this));
    setMenuBar(bar);

    setTabOrder(button, fields[0]);
    setTabOrder(fields[0], fields[1]);
    setTabOrder(fields[1], fields[2]);

    // The calculator's window: no maximise box, and its client area fixed.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    button->setFocus();
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  FloorWindow window;
  window.show();
  return application.exec();
}
