// The table tests/behaviour/bidi_isolation.json, which the page's tests read
// too: for each refused text, the marks the error box draws around it, the
// message as Unicode's bidirectional algorithm (ICU's, an independent one)
// then orders it for the eye, and the desktop box's drawing of it.

#include <unicode/ubidi.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

#include "error_box.h"
#include "qt_text.h"
#include "text_rules/bidi_isolation.h"
#include "window_test_main.h"

namespace {

QString Message(const QString& refused) {
  return u'\'' + refused + QStringLiteral("' is not a valid floating point value.");
}

// The message as drawn, its refused text isolated.
QString Drawn(const QString& message) {
  const std::u16string_view text = ToCore(message);
  return FromCore(
      text_rules::DrawnText(text, text_rules::IsolatedParts(text, 1, text.size() - 39)));
}

// The text in the order the eye reads it, paragraph by paragraph, laid out
// left to right with ICU's bidirectional algorithm, its controls left out
// (ICU keeps the Arabic letter mark, which is no more drawn than the rest).
QString Visual(const QString& text) {
  QString visual;
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text_rules::EndsParagraph(text[end].unicode())) ++end;
    const QString paragraph = text.mid(start, end - start);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_open();
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(paragraph.utf16()),
                  int32_t(paragraph.size()), UBIDI_LTR, nullptr, &status);
    std::u16string out(std::size_t(paragraph.size()) * 2 + 1, u'\0');
    const int32_t length =
        ubidi_writeReordered(bidi, reinterpret_cast<UChar*>(out.data()), int32_t(out.size()),
                             UBIDI_REMOVE_BIDI_CONTROLS, &status);
    ubidi_close(bidi);
    if (U_FAILURE(status)) return QStringLiteral("ICU failed: %1").arg(u_errorName(status));
    visual +=
        FromCore(std::u16string_view(out).substr(0, std::size_t(length))).remove(QChar(0x061C));
    if (end < text.size()) visual += text[end];
    start = end + 1;
  }
  return visual;
}

// The desktop box's message as drawn.
QImage LabelPicture(const QString& message) {
  ErrorBox box(QStringLiteral("Расчет уровней Кастерби"), message, 1, message.size() - 39);
  box.adjustSize();
  auto* label = box.findChild<QLabel*>(QStringLiteral("messageLabel"));
  return label->grab().toImage();
}

}  // namespace

class BidiIsolationTest : public QObject {
  Q_OBJECT

 private slots:
  void table_data() {
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("isolated");
    QTest::addColumn<QString>("drawnAs");
    QFile file(QStringLiteral(KL_BEHAVIOUR_DIR "/bidi_isolation.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object()["cases"].toArray();
    QVERIFY(cases.size() >= 10);
    for (const QJsonValue& row : cases) {
      const QJsonObject item = row.toObject();
      QTest::newRow(qPrintable(item["name"].toString()))
          << item["refused"].toString() << item["isolated"].toString()
          << item["drawnAs"].toString();
    }
  }
  void table() {
    QFETCH(QString, refused);
    QFETCH(QString, isolated);
    QFETCH(QString, drawnAs);
    const QString message = Message(refused);
    QCOMPARE(Drawn(message), Message(isolated));
    QCOMPARE(Visual(Drawn(message)), Visual(Drawn(Message(drawnAs))));
    // The box draws the refused text as it draws the plain one.
    QCOMPARE(LabelPicture(message), LabelPicture(Message(drawnAs)));
  }

  // Without the marks a pop directional isolate in the refused text ended
  // the box's isolate, and the override after it turned the message's own
  // words around.
  void unmatchedPopDirectionalIsolateKeepsTheOverrideInside() {
    const QString message = Message(QStringLiteral("\u20691\u202Eabc"));
    QCOMPARE(Visual(u'\'' + QChar(0x2068) + message.mid(1, 6) + QChar(0x2069) + message.mid(7)),
             QStringLiteral("'1.eulav tniop gnitaolf dilav a ton si 'cba"));
    QCOMPARE(Visual(Drawn(message)), QStringLiteral("'1cba' is not a valid floating point value."));
  }

  // The marks are only drawn: the box's message stays the message itself.
  void marksAreOnlyDrawn() {
    const QString message = Message(QStringLiteral("\u20691\u202Eabc"));
    ErrorBox box(QStringLiteral("Расчет уровней Кастерби"), message, 1, 6);
    QCOMPARE(box.Message(), message);
    auto* label = box.findChild<QLabel*>(QStringLiteral("messageLabel"));
    QCOMPARE(label->accessibleName(), message);
    QCOMPARE(label->text(), Drawn(message));
  }
};

WINDOW_TEST_MAIN(BidiIsolationTest)
#include "bidi_isolation_test.moc"
