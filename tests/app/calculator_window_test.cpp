#include <QAccessible>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <algorithm>
#include <memory>

#include "captured_error_box.h"
#include "mpfr_oracle.h"
#include "program_windows.h"
#include "qt_text.h"
#include "result_label.h"
#include "results_notice.h"
#include "window_layout.h"
#include "window_test_main.h"

namespace {

// The worked example is A = 0,05, B = 0,184, C = 0,074, so the swing is B - A = 0,134. COP is
// 0,134 x 0,618 + 0,074 = 0,156812, shown as 0,156: decimals are cut after the third, where
// rounding would give 0,157.
const QString kCop = QStringLiteral("COP = 0,156");
// The swing itself added to C: 0,134 + 0,074.
const QString kOp = QStringLiteral("OP = 0,208");
// 0,134 x 1,6180339887 + 0,074 is about 0,29082, again cut and not rounded to 0,291.
const QString kXop = QStringLiteral("XOP = 0,290");

// Each kind of control keeps its visible text under a different property, so the casts pick the
// right one. A widget of another kind gives an empty string, which a layout entry for it must then
// match.
QString TextOf(const QWidget* widget) {
  if (const auto* button = qobject_cast<const QPushButton*>(widget)) return button->text();
  if (const auto* box = qobject_cast<const QGroupBox*>(widget)) return box->title();
  if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) return edit->text();
  return {};
}

// What the three labels must read for the fields' texts, plain decimals
// with the separator given, worked out by MPFR.
QStringList MpfrLabels(const QStringList& fields, char separator) {
  // In the order A, B, C, as ComputeExpectedTargets receives them.
  oracle::NumberText texts[3];
  for (int i = 0; i < 3; ++i) {
    oracle::NumberText& text = texts[i];
    text.text = fields[i].toStdString();
    // Set without looking at the text: the caller must pass plain decimals, neither empty nor with
    // a sign or an exponent of their own.
    text.grammatical = true;
    text.mpfrText = text.text;
    // The copy for MPFR gets '.' for the separator and an explicit exponent, so "0,05" becomes
    // "0.05e0"; text.text keeps the separator as typed.
    std::replace(text.mpfrText.begin(), text.mpfrText.end(), separator, '.');
    text.mpfrText += "e0";
    // Counts digits only, leading zeros included and the separator left out: 3 for "0,05".
    text.digitCount = std::size_t(std::count_if(text.text.begin(), text.text.end(),
                                                [](char c) { return c >= '0' && c <= '9'; }));
  }
  const oracle::ExpectedTargets expected =
      oracle::ComputeExpectedTargets(texts[0], texts[1], texts[2], separator);
  // The outcome holds the three label texts joined by '|'; split, they have the same order as
  // Results() and can be compared with it directly.
  return QString::fromStdString(expected.outcome).split(u'|');
}

QString AccessibleText(QObject* object, QAccessible::Text kind) {
  // An object without an accessible interface gives an empty string, so the caller's comparison
  // fails instead of a null pointer being used.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
  return accessible ? accessible->text(kind) : QString();
}

}  // namespace

class CalculatorWindowTest : public QObject {
  Q_OBJECT

 private:
  // Must be declared before the references below, which are bound to its members. They refer to
  // the owning pointers and not to the windows, so they stay right when the windows are closed and
  // opened again for the next case.
  ProgramWindows windows;
  std::unique_ptr<CalculatorWindow>& form = windows.calculator;
  std::unique_ptr<ExampleWindow>& example = windows.example;
  std::unique_ptr<HelpWindow>& help = windows.help;
  std::unique_ptr<AboutWindow>& about = windows.about;

  template <typename T>
  T* Control(const char* name) {
    // The leading :: selects the free helper. Without it the name would find this member template
    // again, which takes only one argument.
    return ::Control<T>(form.get(), name);
  }
  // Fields are numbered 1 to 3 for A, B and C; a number other than 1 or 2 gives C.
  QLineEdit* Edit(int n) {
    return Control<QLineEdit>(n == 1 ? "editA" : n == 2 ? "editB" : "editC");
  }
  QPushButton* calculateButton() { return Control<QPushButton>("calculateButton"); }
  // COP, OP, XOP: the expected lists in the tests rely on this order.
  QStringList Results() {
    return {Control<QLabel>("copLabel")->text(), Control<QLabel>("opLabel")->text(),
            Control<QLabel>("xopLabel")->text()};
  }
  // Clicks into the field and types each character as a key press.
  void Type(int field, const QString& keys) {
    QLineEdit* edit = Edit(field);
    // The click gives the field the focus and also clears a selection, so typing adds to the text
    // instead of replacing it. With empty keys the click is all that happens.
    QTest::mouseClick(edit, Qt::LeftButton);
    for (const QChar key : keys) {
      // The char overload of keyClick takes ASCII only, so other characters are sent as an unknown
      // key that carries its text.
      if (key.unicode() < 0x80) {
        QTest::keyClick(edit, char(key.unicode()));
      } else {  // a letter of another keyboard layout
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(key), {});
      }
    }
  }
  void Calculate() { QTest::mouseClick(calculateButton(), Qt::LeftButton); }

 private slots:
  // When QVERIFY fails here, QTest skips the test itself, so the tests can use the controls
  // without checking that the windows opened.
  void init() { QVERIFY(windows.Open()); }
  void cleanup() {
    windows.Close();
    // The clipboard belongs to the application and not to the windows, so closing them would leave
    // pasted text behind for the next test.
    QApplication::clipboard()->clear();
  }

  void controlsKeepTheirFormGeometry_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    // Labels size themselves to their text: their width and height are checked apart.
    for (const ControlLayout& control : Layout("calculator").controls) {
      // A label's row carries its position with a zero size; the test reads only the top left
      // corner of it and compares the label's size with its size hint.
      const QRect geometry = control.kind == QLatin1String("label")
                                 ? QRect(control.rect.topLeft(), QSize(0, 0))
                                 : control.rect;
      // The row is named after the control, and the test finds the control by that name. A control
      // without a parent in the layout sits directly in the central widget.
      QTest::newRow(qPrintable(control.name))
          << (control.parent.isEmpty() ? QStringLiteral("centralwidget") : control.parent)
          << geometry << control.text;
    }
  }
  void separatorOfLocale_data() {
    QTest::addColumn<QLocale>("locale");
    // Separators travel as int, so a mismatch is reported as character codes: 44 for ',' and 46
    // for '.'.
    QTest::addColumn<int>("separator");
    QTest::newRow("C") << QLocale::c() << int(u'.');
    QTest::newRow("ru_RU") << QLocale(QStringLiteral("ru_RU")) << int(u',');
    QTest::newRow("de_DE") << QLocale(QStringLiteral("de_DE")) << int(u',');
    QTest::newRow("en_US") << QLocale(QStringLiteral("en_US")) << int(u'.');
    // U+066B lies outside Latin-1, so this row fails if the separator is narrowed to one byte on
    // the way.
    QTest::newRow("fa_IR") << QLocale(QStringLiteral("fa_IR")) << int(u'\u066B');
  }
  void separatorOfLocale() {
    QFETCH(QLocale, locale);
    QFETCH(int, separator);
    QCOMPARE(int(DecimalSeparatorOf(locale)), separator);
  }

  void localeChangeReReadsTheSeparator() {
    // The test depends on the environment: it needs a system locale with ',' and stops here under
    // another, where the later comparisons would mislead.
    QCOMPARE(QLocale::system().decimalPoint(), QStringLiteral(","));  // LANG=ru_RU.UTF-8
    CalculatorWindow fresh;
    QCOMPARE(int(fresh.DecimalSeparator()), int(u','));
    // '#' stands for a stale value. Only a fresh reading of the locale can turn it back into ',',
    // which shows that the event was handled.
    fresh.SetDecimalSeparator(u'#');
    QEvent change(QEvent::LocaleChange);
    // The event goes to the application object and not to the window, so the window has to notice
    // changes delivered there.
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    QCOMPARE(int(fresh.DecimalSeparator()), int(u','));
  }

  void controlsKeepTheirFormGeometry() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    // The tag of the current row is the control's object name.
    const auto* control = Control<QWidget>(QTest::currentDataTag());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(TextOf(control), text);
    // A label's size depends on its text, so it is held against the size hint. Plain text format
    // matters because the texts must be shown as they are, never read as markup.
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      QCOMPARE(label->pos(), geometry.topLeft());
      QCOMPARE(label->size(), label->sizeHint());
      QVERIFY(label->autoFillBackground());
      QCOMPARE(label->textFormat(), Qt::PlainText);
    } else {
      QCOMPARE(control->geometry(), geometry);
    }
  }

  void windowIsFixedGreyAndInItsFont() {
    const WindowLayout layout = Layout("calculator");
    QCOMPARE(form->windowTitle(), layout.caption);
    QCOMPARE(form->centralWidget()->size(), layout.client);
    // Equal minimum and maximum sizes are what keep the user from resizing the window; the next
    // check makes sure that it really has that size.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QCOMPARE(form->size(), form->minimumSize());
    // The layout's client size leaves out the menu bar, so the window is taller than the client
    // area by exactly the bar's height.
    QCOMPARE(form->size().height(), form->menuBar()->height() + layout.client.height());
    // Centred on the desktop; the offscreen platform draws no frame.
    const QRect desktop = form->screen()->virtualGeometry();
    QCOMPARE(form->geometry().center(), desktop.center());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);

    const QColor medGray(160, 160, 164);
    QCOMPARE(form->palette().color(QPalette::Window), medGray);
    QCOMPARE(Control<QLabel>("copLabel")->palette().color(QPalette::Window), medGray);

    QList<QWidget*> widgets = form->findChildren<QWidget*>();
    // findChildren does not return the form itself, so it is added by hand, as is the drop-down
    // menu.
    widgets << form.get() << Control<QMenu>("helpMenu");
    for (const QWidget* widget : widgets) {
      // family() is the name asked for and matches even where the system substitutes another font.
      // QFontInfo below reports the font really used, so the pixel size is checked on what is
      // drawn.
      QVERIFY2(widget->font().family() == QStringLiteral("MS Sans Serif"),
               qPrintable(widget->objectName()));
      QVERIFY2(QFontInfo(widget->font()).pixelSize() == 11, qPrintable(widget->objectName()));
    }
  }

  // Inside both group boxes, wherever no control or frame is drawn, the
  // window's own grey shows: an opaque label is not seen as a rectangle.
  void groupBoxesShowTheWindowGrey() {
    // The labels get their results first, so the picture is taken with the texts and label sizes
    // that a calculation leaves.
    Type(1, QStringLiteral("0,05"));
    Type(2, QStringLiteral("0,184"));
    Type(3, QStringLiteral("0,074"));
    Calculate();
    const QColor medGray(160, 160, 164);
    // The whole window is grabbed, not the group box alone, so that the window's background behind
    // the box is in the picture.
    const QImage window = form->grab().toImage();
    for (const char* name : {"dataGroup", "targetsGroup"}) {
      const auto* group = Control<QGroupBox>(name);
      // Below the caption and inside the frame's lines.
      constexpr int kCaptionBand = 16, kFrameLines = 2;
      const QRect inside =
          group->rect().adjusted(kFrameLines, kCaptionBand, -kFrameLines, -kFrameLines);
      int checked = 0;
      for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
          const QPoint point(x, y);
          // Direct children only: their geometry is in the group box's coordinates, the same as
          // the point's. Deeper children would be measured from another origin.
          const auto controls = group->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
          if (std::any_of(controls.begin(), controls.end(),
                          [&](const QWidget* c) { return c->geometry().contains(point); })) {
            continue;
          }
          // The picture covers the whole window, so the point is moved into its coordinates. It
          // then serves as a pixel index, which holds at a device pixel ratio of 1.
          const QPoint inWindow = group->mapTo(form.get(), point);
          const QColor shown = window.pixelColor(inWindow);
          if (shown != medGray) {
            QFAIL(qPrintable(QStringLiteral("%1 at %2,%3 shows %4")
                                 .arg(QLatin1String(name))
                                 .arg(x)
                                 .arg(y)
                                 .arg(shown.name())));
          }
          ++checked;
        }
      }
      // Guards against an empty pass: with a collapsed box, or controls covering all of it, the
      // loops would find no wrong pixel because they looked at none.
      QVERIFY2(checked > 1000, name);
    }
  }

  void menuShowsTheSecondaryWindows() {
    QMenuBar* bar = form->menuBar();
    auto* n3 = Control<QMenu>("helpMenu");
    auto* n1 = Control<QAction>("aboutAction");
    // Whole lists are compared, so an extra, missing or reordered entry fails, here and for the
    // drop-down below.
    QCOMPARE(bar->actions(), (QList<QAction*>{n3->menuAction(), n1}));
    QCOMPARE(n3->title(), QStringLiteral("Помощь"));
    QCOMPARE(n1->text(), QStringLiteral("О программе"));
    QCOMPARE(n3->actions(),
             (QList<QAction*>{Control<QAction>("exampleAction"), Control<QAction>("helpAction")}));
    QCOMPARE(Control<QAction>("exampleAction")->text(), QStringLiteral("Пример &1"));
    QCOMPARE(Control<QAction>("helpAction")->text(), QStringLiteral("Пример &2"));

    // The drop-down's items are chosen with their access keys 1 and 2.
    const struct {
      Qt::Key key;
      QWidget* window;
    } items[] = {{Qt::Key_1, example.get()}, {Qt::Key_2, help.get()}};
    for (const auto& item : items) {
      // The drop-down closes once an item is chosen, so it is opened anew for each one. The
      // waiting checks allow for windows that appear only after events have been processed.
      QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(n3->menuAction()).center());
      QTRY_VERIFY(n3->isVisible());
      QTest::keyClick(n3, item.key);
      QTRY_VERIFY(item.window->isVisible());
    }
    // Neither of the two items may have opened the third window, which has its own entry in the
    // bar.
    QVERIFY(!about->isVisible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(n1).center());
    QTRY_VERIFY(about->isVisible());
  }

  // The fields' context menu is in the user's language and names no Ctrl
  // shortcut, since the key filter drops those.
  void fieldMenuSpeaksTheUsersLanguage() {
    QLineEdit* edit = Edit(1);
    QStringList texts;
    // Queued before the event is sent, because the texts are compared as soon as sendEvent
    // returns: the timer has to fire in the event loop that runs while the menu is open. Closing
    // the menu there lets sendEvent return.
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      // Without a menu the list stays empty and the comparison below fails, instead of a null
      // pointer being used.
      if (!menu) return;
      for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) texts << action->text();
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            edit->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit, &event);
    // The '&' marks belong to the texts. Qt puts a shortcut into such an item's text after a tab,
    // so one that came back would break this exact comparison.
    QCOMPARE(texts, (QStringList{"&Отменить действие", "&Вырезать", "&Копировать", "В&ставить",
                                 "Удалить", "Выделить всё"}));
  }

  // Alt, Super and Meta make a key a command: what no menu takes inserts
  // nothing, whatever the character.
  void keysWithAltSuperOrMetaInsertNothing_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    const int alt = Qt::AltModifier, meta = Qt::MetaModifier, shift = Qt::ShiftModifier;
    QTest::newRow("Alt+minus") << int(Qt::Key_Minus) << "-" << alt;
    QTest::newRow("Alt+a") << int(Qt::Key_A) << "a" << alt;
    // The digit and separator rows carry the weight: without the modifier "5", "7" and a first ","
    // would be typed, while "a", "-" and "%" are dropped by the key filter anyway.
    QTest::newRow("Alt+5") << int(Qt::Key_5) << "5" << alt;
    QTest::newRow("Alt+comma") << int(Qt::Key_Comma) << "," << alt;
    QTest::newRow("Alt+period") << int(Qt::Key_Period) << "." << alt;
    QTest::newRow("Alt+Shift+5") << int(Qt::Key_Percent) << "%" << (alt | shift);
    QTest::newRow("Super+a") << int(Qt::Key_A) << "a" << meta;
    QTest::newRow("Super+7") << int(Qt::Key_7) << "7" << meta;
    QTest::newRow("Super+comma") << int(Qt::Key_Comma) << "," << meta;
  }
  void keysWithAltSuperOrMetaInsertNothing() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    // "12" has no separator, so a comma would be let in if the modifier were ignored; "1,5"
    // already has one.
    for (const QString& start : {QStringLiteral("12"), QStringLiteral("1,5")}) {
      Type(1, start);
      QTest::sendKeyEvent(QTest::Click, Edit(1), Qt::Key(key), text,
                          Qt::KeyboardModifiers(modifiers));
      QCOMPARE(Edit(1)->text(), start);
      Edit(1)->clear();
    }
  }

  void keypadDecimalKeyTypesTheSeparatorOnce() {
    // Keypads send either character depending on the layout, and both must give the locale's
    // comma. The second press is dropped because the field then holds the separator, so 0, two
    // presses and 5 leave "0,5".
    for (const QString& keypadText : {QStringLiteral("."), QStringLiteral(",")}) {
      Edit(1)->clear();
      Type(1, QStringLiteral("0"));
      for (int press = 0; press < 2; ++press) {
        QTest::sendKeyEvent(QTest::Click, Edit(1), Qt::Key_Period, keypadText, Qt::KeypadModifier);
      }
      QTest::keyClick(Edit(1), Qt::Key_5);
      QCOMPARE(Edit(1)->text(), QStringLiteral("0,5"));
    }
  }

  void ctrlBackspaceDeletesNothing() {
    Type(1, QStringLiteral("12,5"));
    // In a plain QLineEdit this combination deletes a word. The ordinary Backspace that follows
    // shows that the field still accepts the key by itself.
    QTest::keyClick(Edit(1), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(Edit(1)->text(), QStringLiteral("12,5"));
    QTest::keyClick(Edit(1), Qt::Key_Backspace);
    QCOMPARE(Edit(1)->text(), QStringLiteral("12,"));
  }

  // Shift+Insert, or the menu's Paste, with nothing on the clipboard.
  void aPasteThatBringsNoTextLeavesTheField() {
    QApplication::clipboard()->clear();
    Type(1, QStringLiteral("0,074"));
    // Everything is selected, since a paste of nothing that still replaced the selection would
    // empty the field; with no selection the mistake would not show.
    Edit(1)->selectAll();
    QTest::keyClick(Edit(1), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(Edit(1)->text(), QStringLiteral("0,074"));

    Edit(1)->selectAll();
    // Records that the Paste item was found and triggered. Otherwise a missing menu would leave
    // the text unchanged and the last comparison would pass for the wrong reason.
    bool pasted = false;
    QTimer::singleShot(0, [&] {
      auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("В&ставить")) {
          // trigger() does nothing on a disabled action, so without this the paste would not be
          // tried at all.
          action->setEnabled(true);  // Qt disables it for an empty clipboard
          action->trigger();
          pasted = true;
        }
      }
      menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            Edit(1)->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Edit(1), &event);
    QVERIFY(pasted);
    QCOMPARE(Edit(1)->text(), QStringLiteral("0,074"));
  }

  void tabRunsThroughButtonAndFields() {
    // The button stands at both ends because the order is a ring: Tab from the last field returns
    // to it. The check below also fixes that it has the focus when the window opens.
    const QList<QWidget*> order{calculateButton(), Edit(1), Edit(2), Edit(3), calculateButton()};
    QCOMPARE(QApplication::focusWidget(), calculateButton());
    for (qsizetype i = 1; i < order.size(); ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // The forward loop ended on index 4, so going back starts at index 3, field C, and ends on the
    // button at index 0.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget(), order[i]);
    }
    // The labels may take the focus in other ways, since their text can be selected, but Tab must
    // pass them by.
    for (const char* name : {"copLabel", "opLabel", "xopLabel"}) {
      QVERIFY2(!(Control<QLabel>(name)->focusPolicy() & Qt::TabFocus), name);
    }
  }

  void enteringAFieldByKeyboardSelectsItsText() {
    Type(2, QStringLiteral("1,5"));
    // Typing entered the field with the mouse. The focus is moved away so that the field is
    // entered again with Tab alone, through field A.
    calculateButton()->setFocus();
    QTest::keyClick(calculateButton(), Qt::Key_Tab);
    QTest::keyClick(Edit(1), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Edit(2));
    QCOMPARE(Edit(2)->selectedText(), QStringLiteral("1,5"));
    // The whole text is searched, so a comma over the selection is still dropped.
    QTest::keyClick(Edit(2), Qt::Key_Comma);
    QCOMPARE(Edit(2)->text(), QStringLiteral("1,5"));
    // The dropped comma must also leave the selection in place: only then does 7 replace the whole
    // text instead of being added to it.
    QTest::keyClicks(Edit(2), QStringLiteral("7"));
    QCOMPARE(Edit(2)->text(), QStringLiteral("7"));
  }

  void typedCharactersAreFiltered_data() {
    QTest::addColumn<int>("separator");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("second comma dropped") << int(u',') << "1,5,2"
                                          << "1,52";
    // The comma key stands for the separator, whichever it is: with '.' set, the first comma
    // becomes '.' and the second is dropped.
    QTest::newRow("comma key types '.'") << int(u'.') << "1,5,2"
                                         << "1.52";
    QTest::newRow("'.' key types '.' once") << int(u'.') << "1.5.2"
                                            << "1.52";
    QTest::newRow("'.' key types the comma") << int(u',') << "0.05"
                                             << "0,05";
    QTest::newRow("'.' after a comma dropped") << int(u',') << "1,5.2"
                                               << "1,52";
    // Only 1, 2, 3 and the comma pass; signs, both cases of the exponent letter, the blank, the
    // Cyrillic letter and x are dropped one by one.
    QTest::newRow("signs, exponent, blanks, letters") << int(u',') << "-1+2E3 e,Жx"
                                                      << "123,";
    QTest::newRow("leading comma") << int(u',') << ",5"
                                   << ",5";
  }
  void typedCharactersAreFiltered() {
    QFETCH(int, separator);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    // Set before typing, because the filter turns a key into the separator at the moment it is
    // pressed.
    windows.calculator->SetDecimalSeparator(char16_t(separator));
    for (int field = 1; field <= 3; ++field) {
      Type(field, typed);
      QCOMPARE(Edit(field)->text(), kept);
    }
  }

  // What an input method commits goes through the key filter character by
  // character, as typed keys do; what it is composing is shown meanwhile.
  void composedTextIsFilteredAsTyped_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("kept");
    QTest::newRow("sign and exponent dropped") << ""
                                               << "-1e5"
                                               << "15";
    // The field already holds a comma, so both committed ones are dropped and only the 2 is added.
    QTest::newRow("second comma dropped") << "1,5"
                                          << ",2,"
                                          << "1,52";
    QTest::newRow("blanks and letters dropped") << "7"
                                                << "a b\u00A0"
                                                << "7";
    // The filter accepts '0' to '9' by code, so digits that Unicode also classes as decimal are
    // still refused.
    QTest::newRow("digits of another script dropped") << ""
                                                      << "\u0661\u0662"
                                                      << "";
  }
  void composedTextIsFilteredAsTyped() {
    QFETCH(QString, start);
    QFETCH(QString, committed);
    QFETCH(QString, kept);
    QLineEdit* edit = Edit(1);
    edit->setFocus();
    // setText leaves the cursor at the end, so the commit is added after the starting text.
    edit->setText(start);
    // The first argument is text still being composed. It must reach neither text() nor the
    // surrounding text reported to the input method until it is committed.
    QInputMethodEvent composing(committed, {});
    QApplication::sendEvent(edit, &composing);
    QCOMPARE(edit->text(), start);
    QCOMPARE(edit->inputMethodQuery(Qt::ImSurroundingText).toString(), start);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(edit, &commit);
    QCOMPARE(edit->text(), kept);
    // The cursor must stand after the characters that were kept, not after the number that was
    // committed.
    QCOMPARE(edit->cursorPosition(), kept.size());
  }

  // An input method that replaces text around the cursor (a correction)
  // deletes it as the field does, and what it puts there is filtered.
  void inputMethodReplacementIsFiltered() {
    QLineEdit* edit = Edit(1);
    edit->setFocus();
    edit->setText(QStringLiteral("12,5"));
    QInputMethodEvent replace;
    // Replaces the two characters before the cursor: "12,5" loses ",5", and "-3" is filtered to
    // "3", which gives "123".
    replace.setCommitString(QStringLiteral("-3"), -2, 2);
    QApplication::sendEvent(edit, &replace);
    QCOMPARE(edit->text(), QStringLiteral("123"));
  }

  // A long commit goes through the key filter whole and into the field as
  // one edit: inserted character by character, the field was laid out
  // again for each one, in a time that grew with the square of its length.
  void aLongCommitGoesInAsOneEdit() {
    constexpr int kDigits = 20000;
    QLineEdit* edit = Edit(1);
    edit->setFocus();
    edit->setText(QStringLiteral("7"));
    const QString digits(kDigits, u'3');
    QInputMethodEvent commit;
    // Added to "7", the first comma is kept, while the second one and the e are dropped. The
    // filter must follow the separator inside the commit itself, as the field held none before it.
    commit.setCommitString("1,2" + digits + ",4e");
    // Created after setText and before the commit. textEdited reports the user's edits, so a count
    // of 1 proves that the text went in as one piece.
    const QSignalSpy edits(edit, &QLineEdit::textEdited);
    QApplication::sendEvent(edit, &commit);
    QCOMPARE(edit->text(), "71,2" + digits + "4");
    QCOMPARE(edits.count(), 1);
  }

  void editingKeysKeepWorking() {
    QLineEdit* edit = Edit(1);
    Type(1, QStringLiteral("12,5"));
    QTest::keyClick(edit, Qt::Key_Home);
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("2,5"));
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QStringLiteral("2,"));
    // Moves the cursor in front of the comma, so the 8 lands inside the text: "2," becomes "28,".
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClicks(edit, QStringLiteral("8"));
    QCOMPARE(edit->text(), QStringLiteral("28,"));

    // Clipboard keys: Shift+Insert, Ctrl+Insert and Shift+Delete work;
    // Ctrl+V, Ctrl+C and Ctrl+X are characters and are dropped.
    QApplication::clipboard()->setText(QStringLiteral("7a"));
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), QStringLiteral("28,"));
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    // A paste does not pass through the key filter, so the letter goes in as well. The error tests
    // depend on this to bring refused texts into a field.
    QCOMPARE(edit->text(), QStringLiteral("287a,"));
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    // With the whole text selected, a working copy or cut would have replaced "7a" on the
    // clipboard, and a cut would have emptied the field too.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("7a"));
    QCOMPARE(edit->text(), QStringLiteral("287a,"));
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("287a,"));
    QTest::keyClick(edit, Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(edit->text(), QString());
    // Backspace passes in an empty field too.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QCOMPARE(edit->text(), QString());
  }

  void enterAndEscapeInAFieldDoNothing() {
    Type(1, QStringLiteral("1"));
    QTest::keyClick(Edit(1), Qt::Key_Return);
    QTest::keyClick(Edit(1), Qt::Key_Enter);
    QTest::keyClick(Edit(1), Qt::Key_Escape);
    QCOMPARE(Edit(1)->text(), QStringLiteral("1"));
    // These are the labels' first texts, with Cyrillic letters and two blanks at the end. A
    // calculation writes Latin prefixes, so finding the first texts proves that none ran.
    QCOMPARE(Results(), (QStringList{"СОР =  ", "ОР =  ", "ХОР =  "}));
    QVERIFY(form->isVisible());
  }

  void enterAndSpaceOnTheButtonPressIt_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
  }
  void enterAndSpaceOnTheButtonPressIt() {
    QFETCH(int, key);
    QCOMPARE(QApplication::focusWidget(), calculateButton());
    QTest::keyClick(calculateButton(), Qt::Key(key));
    // With empty fields a calculation gives the bare prefixes and no error, so the change from the
    // labels' first texts is the sign that the button was pressed.
    QCOMPARE(Results(), (QStringList{"COP = ", "OP = ", "XOP = "}));
  }

  void clickShowsTheTargets_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QStringList>("results");
    QTest::newRow("swing") << "0,05"
                           << "0,184"
                           << "0,074" << QStringList{kCop, kOp, kXop};
    // One empty field is enough for bare prefixes: the calculation returns before it parses
    // anything, so no error box appears either.
    QTest::newRow("empty A") << ""
                             << "0,184"
                             << "0,074" << QStringList{"COP = ", "OP = ", "XOP = "};
    QTest::newRow("empty C") << "0,05"
                             << "0,184"
                             << "" << QStringList{"COP = ", "OP = ", "XOP = "};
  }
  void clickShowsTheTargets() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, c);
    QFETCH(QStringList, results);
    QCOMPARE(Results(), (QStringList{"СОР =  ", "ОР =  ", "ХОР =  "}));
    Type(1, a);
    Type(2, b);
    Type(3, c);
    // The second click must give the same texts: results replace the earlier ones and are not
    // added to them.
    for (int click = 0; click < 2; ++click) {
      Calculate();
      QCOMPARE(Results(), results);
    }
    for (const char* name : {"copLabel", "opLabel", "xopLabel"}) {
      // A label has to resize itself whenever its text changes, or a longer result would be cut.
      const QLabel* label = Control<QLabel>(name);
      QVERIFY2(label->size() == label->sizeHint(), name);
    }
  }

  void errorsLeaveTheBarePrefixes_data() {
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("message");
    QTest::newRow("12a in A") << 1 << "12a"
                              << "'12a' is not a valid floating point value.";
    QTest::newRow("markup in C") << 3 << "<b>x</b>"
                                 << "'<b>x</b>' is not a valid floating point value.";
    // The text itself is a valid number and finite in extended precision, but the levels go beyond
    // the largest float, about 3,4E38, so the error is an overflow and names no text.
    QTest::newRow("1E39 in B") << 2 << "1E39"
                               << "Floating point overflow.";
    // Long pastes: the field keeps all of it, and the box holds the whole
    // text while it fits on the screen, scrolled.
    for (const int length : {32767, 40000, 1000000}) {
      // One repetition more than the division gives, then cut to length: for 32767 that is 3277 x
      // 10 = 32770 digits, shortened by 3.
      const QString digits = QStringLiteral("1234567890").repeated(length / 10 + 1).left(length);
      QTest::newRow(qPrintable(QStringLiteral("%1 digits in B").arg(length)))
          << 2 << digits << "'" + digits + "' is not a valid floating point value.";
    }
    QString lines = QStringLiteral("1");
    for (int line = 0; line < 100; ++line) lines += QStringLiteral("\n2");
    QTest::newRow("100 line breaks in A")
        << 1 << lines << "'" + lines + "' is not a valid floating point value.";
    // One digit and 32766 marks make 32767 characters that are drawn over a single base character.
    const QString marks = QStringLiteral("1") + QString(32766, QChar(0x0301));
    QTest::newRow("32766 combining marks in C")
        << 3 << marks << "'" + marks + "' is not a valid floating point value.";
  }
  void errorsLeaveTheBarePrefixes() {
    QFETCH(int, field);
    QFETCH(QString, pasted);
    QFETCH(QString, message);
    // A successful calculation comes first, so the labels hold levels. The error must then clear
    // them to the bare prefixes and not leave old results beside the new input.
    Type(1, QStringLiteral("0,05"));
    Type(2, QStringLiteral("0,184"));
    Type(3, QStringLiteral("0,074"));
    Calculate();
    QApplication::clipboard()->setText(pasted);
    Edit(field)->selectAll();
    QTest::keyClick(Edit(field), Qt::Key_Insert, Qt::ShiftModifier);
    // The field must hold the pasted text in full, line breaks included, since the message quotes
    // it and is compared with it.
    QCOMPARE(Edit(field)->text(), pasted);

    QElapsedTimer clock;
    clock.start();
    const SeenBox seen = CaptureErrorBox([this] { Calculate(); });
    // Only catches a hang; how fast it is belongs in a benchmark.
    QVERIFY2(clock.elapsed() < 20'000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, message);
    QCOMPARE(seen.shownText, message);
    // 100 merely separates the two groups of rows: the short texts have at most 8 characters, the
    // long ones at least 201.
    QCOMPARE(seen.scrolled, pasted.size() > 100);
    QVERIFY2(seen.screen.contains(seen.frame),
             qPrintable(QStringLiteral("box %1,%2 %3x%4 on a screen of %5x%6")
                            .arg(seen.frame.x())
                            .arg(seen.frame.y())
                            .arg(seen.frame.width())
                            .arg(seen.frame.height())
                            .arg(seen.screen.width())
                            .arg(seen.screen.height())));
    QCOMPARE(seen.title, QStringLiteral("Расчет уровней Кастерби"));
    QVERIFY(seen.stopIcon);
    QCOMPARE(seen.format, Qt::PlainText);
    QCOMPARE(Results(), (QStringList{"COP = ", "OP = ", "XOP = "}));

    // The window takes input again, even in a full field.
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    // Only clicks into the field, so that the Backspace below removes one character.
    Type(field, QString());
    QTest::keyClick(Edit(field), Qt::Key_Backspace);
    QCOMPARE(Edit(field)->text().size(), pasted.size() - 1);
  }

  // A label wider than its group box is cut at the box's inner edge and
  // ends in "…" there; it keeps the whole text for selection, the tooltip
  // and screen readers.
  void labelsTooWideForTheirBoxEndInAnEllipsis_data() {
    QTest::addColumn<int>("separator");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QStringList>("cutLabels");
    // CutDecimals counts decimals from a ',', so levels written with '.' keep all their digits and
    // outgrow the box.
    QTest::newRow("dot separator: whole texts")
        << int(u'.') << QStringList{"0,05", "0,184", "0,074"}
        << QStringList{"copLabel", "opLabel", "xopLabel"};
    // A above B gives a negative swing: with B and C at zero, OP is -500000000000000, and the
    // minus sign adds to the width.
    QTest::newRow("a level of fifteen digits")
        << int(u',') << QStringList{"500000000000000", "0", "0"}
        << QStringList{"copLabel", "opLabel", "xopLabel"};
    QTest::newRow("the worked example fits")
        << int(u',') << QStringList{"0,05", "0,184", "0,074"} << QStringList{};
  }
  void labelsTooWideForTheirBoxEndInAnEllipsis() {
    QFETCH(int, separator);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, cutLabels);
    windows.calculator->SetDecimalSeparator(char16_t(separator));
    for (int field = 1; field <= 3; ++field) Type(field, fields[field - 1]);
    Calculate();
    // Reads the fields back instead of using the row, because typing may have changed the text:
    // with '.' set, "0,05" stands in the field as "0.05". Both separators used here are ASCII, so
    // the cast to char keeps them.
    QCOMPARE(Results(),
             MpfrLabels({Edit(1)->text(), Edit(2)->text(), Edit(3)->text()}, char(separator)));

    const auto* group = Control<QGroupBox>("targetsGroup");
    for (const char* name : {"copLabel", "opLabel", "xopLabel"}) {
      auto* label = Control<ResultLabel>(name);
      const bool cut = cutLabels.contains(QLatin1String(name));
      QVERIFY2(label->IsCut() == cut, name);
      QVERIFY2(label->x() == 11 || label->x() == 12, name);
      // Checked before the cut and uncut cases part, since the accessible name must be the whole
      // text in both.
      QCOMPARE(AccessibleText(Control<QLabel>(name), QAccessible::Name), label->text());
      if (!cut) {
        QVERIFY2(label->size() == label->sizeHint(), name);
        QVERIFY2(label->toolTip().isEmpty(), name);
        continue;
      }
      // A cut label ends exactly at the inner edge of its group box, so it neither covers the
      // frame nor stops short of it.
      QVERIFY2(label->geometry().right() == group->contentsRect().right(), name);
      QCOMPARE(label->toolTip(), label->text());
      // The label shows what fits of the text, in whole characters, then
      // "…", on the window's grey.
      const QString fits =
          label->fontMetrics().elidedText(label->text(), Qt::ElideRight, label->width());
      // More than 8 characters with the "…" means at least 8 of the text itself: "COP = " takes 6,
      // so at least two characters of the level remain visible.
      QVERIFY2(fits.endsWith(QStringLiteral("…")) && fits.size() > 8, qPrintable(fits));
      QVERIFY2(label->text().startsWith(fits.chopped(1)), qPrintable(fits));
      const int fitsWidth = label->fontMetrics().horizontalAdvance(fits.chopped(1));
      // The strip from the end of the last whole character to the label's right edge: it should
      // hold the "…" and background, with no part of the next character.
      const QRect rest(fitsWidth, 0, label->width() - fitsWidth, label->height());
      QImage expected(rest.size(), QImage::Format_RGB32);
      expected.fill(label->palette().color(QPalette::Window));
      QPainter painter(&expected);
      painter.setFont(label->font());
      painter.setPen(label->palette().color(QPalette::WindowText));
      painter.drawText(expected.rect(), int(label->alignment()), QStringLiteral("…"));
      painter.end();
      // Both pictures are in the same format, because QImage compares formats as well as pixels.
      QCOMPARE(label->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(rest), expected);
    }
  }

  void resultsCanBeSelectedAndCopied() {
    Type(1, QStringLiteral("0,05"));
    Type(2, QStringLiteral("0,184"));
    Type(3, QStringLiteral("0,074"));
    Calculate();
    QLabel* label = Control<QLabel>("opLabel");
    const int middle = label->height() / 2;
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(0, middle));
    // The label is as wide as its text, so a drag from the first to the last pixel column selects
    // all of it.
    QTest::mouseMove(label, QPoint(label->width() - 1, middle));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(label->width() - 1, middle));
    QCOMPARE(label->selectedText(), kOp);
    // Ctrl+C works in a label, whereas the fields' key filter drops it.
    QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), kOp);
  }

  void screenReadersHearNamesAndResults() {
    for (int field = 1; field <= 3; ++field) {
      QCOMPARE(AccessibleText(Edit(field), QAccessible::Name), QString(QChar(u'A' + field - 1)));
    }
    QCOMPARE(AccessibleText(calculateButton(), QAccessible::Name), QStringLiteral("Посчитать"));
    Type(1, QStringLiteral("0,05"));
    Type(2, QStringLiteral("0,184"));
    Type(3, QStringLiteral("0,074"));
    Calculate();
    QCOMPARE(AccessibleText(Control<QLabel>("copLabel"), QAccessible::Name), kCop);
    QCOMPARE(AccessibleText(Control<QLabel>("xopLabel"), QAccessible::Name), kXop);
    // The keyboard stays on the button; the results come as a notification
    // that shows, which a screen reader announces wherever it is.
    auto* notice = form->findChild<ResultsNotice*>();
    QVERIFY(notice);
    QAccessibleInterface* announced = QAccessible::queryAccessibleInterface(notice);
    QCOMPARE(announced->role(), QAccessible::Notification);
    QVERIFY(notice->isVisible());
    QCOMPARE(announced->text(QAccessible::Name),
             kCop + QStringLiteral("; ") + kOp + QStringLiteral("; ") + kXop);
    QVERIFY(calculateButton()->hasFocus());
    // A failed calculation announces nothing: the error box speaks.
    Edit(2)->setText(QString(40, u'9'));
    const SeenBox box = CaptureErrorBox([&] { Calculate(); });
    QVERIFY(box.shown);
    QVERIFY(!notice->isVisible());
  }

  // A screen reader entering a field reads its line: the whole value, from
  // anywhere in it.
  void screenReadersReadTheWholeLineOfAField() {
    Type(2, QStringLiteral("0,184"));
    QAccessibleTextInterface* text =
        QAccessible::queryAccessibleInterface(Edit(2))->textInterface();
    QVERIFY(text);
    for (const int offset : {0, 3, 4, 5}) {
      int start = -1, end = -1;
      QCOMPARE(text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end),
               QStringLiteral("0,184"));
      QCOMPARE(start, 0);
      QCOMPARE(end, 5);
    }
    int start = -1, end = -1;
    QCOMPARE(text->textAtOffset(2, QAccessible::CharBoundary, &start, &end), QStringLiteral("1"));
    QCOMPARE(text->characterCount(), 5);
    QCOMPARE(QAccessible::queryAccessibleInterface(Edit(2))->role(), QAccessible::EditableText);
  }
};

// The class with Q_OBJECT is defined in a source file, so the generated .moc must be included
// after it; without that its meta-object, through which QTest finds the slots, would be undefined
// at link time.
WINDOW_TEST_MAIN(CalculatorWindowTest)
#include "calculator_window_test.moc"
