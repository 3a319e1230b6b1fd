#include "error_box.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QStyle>
#include <algorithm>

#include "message_view.h"
#include "program_palette.h"
#include "text_rules/error_message.h"
#include "ui_error_box.h"

namespace {

// The room the box's frame takes on the screen, besides its caption, which
// the window manager draws.
constexpr int kFrameAllowance = 8;

}  // namespace

ErrorBox::ErrorBox(const QString& title, const QString& message, qsizetype quotedStart,
                   qsizetype quotedLength, QWidget* parent, int leastWidth)
    : QDialog(parent), ui(std::make_unique<Ui::ErrorBox>()), message_(message) {
  ui->setupUi(this);
  // A palette of its own would give each box new drawings in the style's
  // cache, so only where the application's colours are not the program's.
  if (!HasProgramColours(QGuiApplication::palette())) FixPalette(this);
  setWindowTitle(title);
  // The platform's dialog buttons may carry a mnemonic or an icon; this is
  // the text Qt gives an OK button everywhere else.
  ui->okButton->setText(QCoreApplication::translate("QPlatformTheme", "OK"));
  connect(ui->okButton, &QPushButton::clicked, this, &QDialog::accept);

  const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
  ui->iconLabel->setPixmap(style()
                               ->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this)
                               .pixmap(QSize(iconSize, iconSize), devicePixelRatio()));

  const QuotedRange quoted =
      quotedStart >= 0 ? QuotedRange{quotedStart, quotedLength} : QuotedRange{};
  // The room the message may take: the widest a message may be, and the
  // screen's height less everything else of the box.
  const QRect screen =
      (parent ? parent->screen() : QGuiApplication::primaryScreen())->availableGeometry();
  int left = 0, top = 0, right = 0, bottom = 0;
  ui->boxLayout->getContentsMargins(&left, &top, &right, &bottom);
  const int frame = kFrameAllowance + style()->pixelMetric(QStyle::PM_TitleBarHeight);
  const QSize most(std::min(text_rules::kWidestMessage, screen.width() - left - right - iconSize -
                                                            ui->boxLayout->horizontalSpacing() -
                                                            kFrameAllowance),
                   screen.height() - top - bottom - ui->boxLayout->verticalSpacing() -
                       ui->okButton->sizeHint().height() - frame);
  bool fits = false;
  if (message.size() <= qsizetype(text_rules::kLongestMeasuredMessage)) {
    ui->messageLabel->ShowWrapped(DrawnMessage(message, quoted), most.width());
    fits = ui->messageLabel->height() <= most.height();
  }
  if (!fits) {
    auto* view = new MessageView(message, quoted, most, ui->messageLabel->font(), this);
    view->setAccessibleName(message);
    // The label's layout item comes back to be deleted.
    delete ui->boxLayout->replaceWidget(ui->messageLabel, view);
    ui->messageLabel->hide();
    scrolled_ = view->Scrolls();
    // A screen reader says an alert's labels, and the view is none: the
    // message is the box's description instead, said once all the same.
    setAccessibleDescription(message);
  }
  // The message's column takes what the box needs beyond its own width.
  ui->boxLayout->setColumnMinimumWidth(
      1, leastWidth - left - right - iconSize - ui->boxLayout->horizontalSpacing());
  // A screen reader reads the message itself, without the isolates.
  ui->messageLabel->setAccessibleName(message);
  ui->okButton->setFocus();
}

// Out of line, where the form's class is complete.
ErrorBox::~ErrorBox() = default;

void ErrorBox::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    // What is selected in the long message's view, or else all of it.
    auto* view = findChild<MessageView*>(QStringLiteral("messageView"));
    if (view && view->textCursor().hasSelection()) {
      view->copy();
    } else {
      QGuiApplication::clipboard()->setText(message_);
    }
    return;
  }
  QDialog::keyPressEvent(event);
}
