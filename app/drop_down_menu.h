#pragma once

// The drop-down of a menu bar's item. It opens under its item, lined up with
// the item's start in the bar's reading order: its left end where the bar
// reads left to right, its right end where the bar reads right to left, as
// right-to-left menus open. Its own items read left to right either way.
// Qt places a drop-down of a right-to-left bar for a drop-down that reads
// right to left too, beside the item otherwise.

#include <QMenu>

class DropDownMenu : public QMenu {
  Q_OBJECT

 public:
  using QMenu::QMenu;

 protected:
  void showEvent(QShowEvent* event) override;
};
