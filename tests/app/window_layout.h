#pragma once

// What the windows' forms must say, as the tests of every edition read it
// from tests/behaviour/layout.json: the one place where the windows'
// captions, client sizes, places and controls are written for the tests.

#include <QColor>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

struct FontLayout {
  QString family;
  int pixels = 0;
  bool bold = false;
  bool underline = false;
};

Q_DECLARE_METATYPE(FontLayout)

struct ControlLayout {
  QString name;
  QString kind;    // button, group, label, field or picture
  QString parent;  // a group's name; empty for the client area
  QRect rect;      // a label's: its size at design, before it fits its text
  QString text;
  FontLayout font;
  QColor colour;        // invalid where the form gives none
  QColor background;    // likewise
  QString description;  // a picture's, for a screen reader (the page's alt)
};

struct WindowLayout {
  QString form;  // the class, which is the window's object name
  QString caption;
  QSize client;
  QPoint place;  // the frame's top-left corner; none for the calculator
  QStringList opener;
  QString background;  // "medGray" or "buttonFace"
  bool dialogFrame = false;
  FontLayout font;
  QList<ControlLayout> controls;

  const ControlLayout& Control(const QString& name) const {
    for (const ControlLayout& control : controls) {
      if (control.name == name) return control;
    }
    qFatal("no control %s in the layout of %s", qPrintable(name), qPrintable(form));
  }
};

namespace window_layout_detail {

inline const QJsonObject& Document() {
  static const QJsonObject document = [] {
    QFile file(QStringLiteral(KL_LAYOUT_FILE));
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", KL_LAYOUT_FILE);
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(file.readAll(), &error);
    if (json.isNull()) qFatal("%s: %s", KL_LAYOUT_FILE, qPrintable(error.errorString()));
    return json.object();
  }();
  return document;
}

inline QColor Colour(const QJsonValue& value) {
  if (value.isString()) {
    const QJsonValue named =
        Document().value(QStringLiteral("colours")).toObject().value(value.toString());
    return named.isArray() ? Colour(named) : QColor();
  }
  const QJsonArray rgb = value.toArray();
  return rgb.size() == 3 ? QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt()) : QColor();
}

inline FontLayout Font(const QJsonValue& value, const FontLayout& inherited) {
  if (!value.isObject()) return inherited;
  return {value[QStringLiteral("family")].toString(), value[QStringLiteral("pixels")].toInt(),
          value[QStringLiteral("bold")].toBool(), value[QStringLiteral("underline")].toBool()};
}

inline QRect Rect(const QJsonValue& value) {
  const QJsonArray r = value.toArray();
  return {r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt()};
}

}  // namespace window_layout_detail

// The colour of that name in the layout's list, e.g. "medGray".
inline QColor LayoutColour(const char* name) {
  return window_layout_detail::Colour(QJsonValue(QString::fromLatin1(name)));
}

// The window of that name in the layout: calculator, example, help or about.
inline WindowLayout Layout(const char* name) {
  using namespace window_layout_detail;
  const QJsonObject window = Document()
                                 .value(QStringLiteral("windows"))
                                 .toObject()
                                 .value(QString::fromLatin1(name))
                                 .toObject();
  if (window.isEmpty()) qFatal("no window %s in %s", name, KL_LAYOUT_FILE);
  WindowLayout layout;
  layout.form = window[QStringLiteral("form")].toString();
  layout.caption = window[QStringLiteral("caption")].toString();
  const QJsonArray client = window[QStringLiteral("client")].toArray();
  layout.client = QSize(client[0].toInt(), client[1].toInt());
  const QJsonArray place = window[QStringLiteral("place")].toArray();
  if (place.size() == 2) layout.place = QPoint(place[0].toInt(), place[1].toInt());
  for (const QJsonValue step : window[QStringLiteral("opener")].toArray()) {
    layout.opener << step.toString();
  }
  layout.background = window[QStringLiteral("background")].toString();
  layout.dialogFrame = window[QStringLiteral("dialogFrame")].toBool();
  layout.font = Font(window[QStringLiteral("font")], {});
  for (const QJsonValue each : window[QStringLiteral("controls")].toArray()) {
    layout.controls.append(
        {each[QStringLiteral("name")].toString(), each[QStringLiteral("kind")].toString(),
         each[QStringLiteral("parent")].toString(), Rect(each[QStringLiteral("rect")]),
         each[QStringLiteral("text")].toString(), Font(each[QStringLiteral("font")], layout.font),
         Colour(each[QStringLiteral("colour")]), Colour(each[QStringLiteral("background")]),
         each[QStringLiteral("description")].toString()});
  }
  return layout;
}
