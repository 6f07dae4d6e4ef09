// The bar and pull-down menus of the window kit.
//
// A bar and its pull-downs work as one menu although the caller runs them
// one after the other: Left or Right in a pull-down opened from the bar ends
// the pull-down with nothing chosen and leaves a step for the next BarMenu,
// which moves one item that way and ends at once on it, so the caller opens
// the neighbouring pull-down. Esc in a pull-down breaks that link, and the
// bar then waits for keys again.
//
// Where the next run of a menu starts: Enter keeps the chosen item in
// Current, so the menu reopens on it. Esc leaves 0 in Current and Last as it
// was, so the next run starts on Last (item 1 when Last is 0), not on the
// item that was highlighted. Only a first letter in a pull-down, or Left or
// Right there, puts an item into Last.
//
// The mouse only stands in for keys. A left click on a bar item is its
// first letter (it chooses the item), one on an enabled pull-down item is
// Enter on it, and one outside the pull-down's box is Esc, after which the
// click goes on to the menu under it (a click on another bar item opens that
// pull-down). The wheel is Up and Down in a pull-down. Everything else the
// mouse does is passed over.

#include <string>

#include "platform/console.h"
#include "platform/dos/case_fold.h"
#include "platform/host.h"
#include "platform/keys.h"
#include "platform/screen_memory.h"
#include "screen/kit.h"
#include "screen/kit_state.h"
#include "screen/list_mouse.h"

namespace bwq {

namespace {

constexpr uint8_t kMarkerBar = 205;   // ═
constexpr uint8_t kMarkerArrow = 16;  // ►

int ItemCount(const MenuDef& m) {
  return m.Count < 1 ? 0 : m.Count > 15 ? 15 : m.Count;
}

char Flag(const MenuDef& m, int item) {
  return item >= 1 && static_cast<std::size_t>(item) <= m.Flags.size() ? m.Flags[item - 1] : '\0';
}

int FoldCase(int ch) {
  return ch >= 0 && ch <= 255 ? dos::UpperCase(static_cast<uint8_t>(ch)) : ch;
}

// The number of items a menu starts with. A menu without any is left at
// once with nothing chosen; otherwise the cursor is hidden while it runs.
int OpenItems(MenuDef& m) {
  const int count = ItemCount(m);
  if (count == 0) {
    m.Current = 0;
  } else {
    CursorOff();
  }
  return count;
}

int StartItem(const MenuDef& m, int count) {
  int start = m.Current != 0 ? m.Current : m.Last != 0 ? m.Last : 1;
  return start < 1 || start > count ? 1 : start;
}

// The last item whose first character is the key (without regard to case)
// and that may be chosen; 0 when there is none.
template <typename Choosable>
int HotMatch(const MenuDef& m, int count, int key, Choosable choosable) {
  int found = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string& text = m.Items[i - 1];
    if (!text.empty() && FoldCase(static_cast<uint8_t>(text[0])) == FoldCase(key) && choosable(i)) {
      found = i;
    }
  }
  return found;
}

bool LeftClick(const MouseEvent& e) {
  return e.kind == MouseEvent::Kind::kPress && e.button == MouseEvent::kLeft;
}

void PutText(int row, int col, const std::string& text, uint8_t attr, bool hot, uint8_t hot_attr) {
  Screen().PutLinearText(row, col, text, attr);
  if (hot && !text.empty()) kit::PutLinear(row, col, static_cast<uint8_t>(text[0]), hot_attr);
}

// --- Bar ---------------------------------------------------------------

struct Bar {
  MenuDef& m;
  int count;
  int row;
  int cols[15];
  uint8_t attr;

  Bar(MenuDef& def, int n) : m(def), count(n), cols{}, attr(crt::TextAttr()) {
    const WindowBox b = TopWindow();
    row = b.row + m.BarRow();
    int col = b.col + m.Gap();
    for (int i = 0; i < count; ++i) {
      cols[i] = col;
      col += static_cast<int>(m.Items[i].size()) + m.Gap();
    }
  }

  void Draw(int item, bool selected) const {
    const std::string& text = m.Items[item - 1];
    if (selected) {
      PutText(row, cols[item - 1], text, static_cast<uint8_t>(m.SelAttr), false, 0);
    } else {
      PutText(row, cols[item - 1], text, attr, m.HotKeys, static_cast<uint8_t>(m.HotAttr));
    }
  }

  int Wrap(int item) const { return item < 1 ? count : item > count ? 1 : item; }

  // The item drawn at a screen position; 0 for none.
  int ItemAt(int at_row, int at_col) const {
    for (int i = 1; at_row == row && i <= count; ++i) {
      const int len = static_cast<int>(m.Items[i - 1].size());
      if (at_col >= cols[i - 1] && at_col < cols[i - 1] + len) return i;
    }
    return 0;
  }
};

// --- Pull-down -----------------------------------------------------------

struct PullDown {
  MenuDef& m;
  int count;
  WindowBox box;
  uint8_t attr;

  PullDown(MenuDef& def, int n) : m(def), count(n), box(TopWindow()), attr(crt::TextAttr()) {}

  bool Enabled(int item) const { return Flag(m, item) != '0'; }
  int Row(int item) const { return box.row + item; }
  int TextCol(int item) const {
    return box.col + box.width / 2 - static_cast<int>(m.Items[item - 1].size()) / 2;
  }

  void Blank(int row, int from, int to, uint8_t a) const {
    Screen().PutLinearRun(row, from, to - from + 1, ' ', a);
  }

  void Draw(int item, bool selected) const {
    const std::string& text = m.Items[item - 1];
    int row = Row(item);
    int col = TextCol(item);
    int inside_left = box.col + 1;
    int inside_right = box.col + box.width - 2;
    if (!Enabled(item)) {
      auto off = static_cast<uint8_t>(m.OffAttr());
      Blank(row, inside_left, inside_right, off);
      PutText(row, col, text, off, false, 0);
      return;
    }
    auto sel = static_cast<uint8_t>(m.SelAttr);
    Blank(row, inside_left, inside_right, attr);
    if (!selected) {
      PutText(row, col, text, attr, m.HotKeys, static_cast<uint8_t>(m.HotAttr));
      return;
    }
    switch (m.SelStyle()) {
      case 2:
        Blank(row, col - 1, col + static_cast<int>(text.size()), sel);
        break;
      case 3:
        kit::PutLinear(row, col - 2, kMarkerBar, sel);
        kit::PutLinear(row, col - 1, kMarkerArrow, sel);
        break;
      default:
        Blank(row, inside_left, inside_right, sel);
        break;
    }
    PutText(row, col, text, sel, false, 0);
  }

  // The next enabled item from `from` in steps of dir (wrapping); 0 if none.
  int Step(int from, int dir) const {
    int item = from;
    for (int n = 0; n < count; ++n) {
      item += dir;
      if (item < 1) item = count;
      if (item > count) item = 1;
      if (Enabled(item)) return item;
    }
    return 0;
  }
  int First() const { return Step(count, +1); }
  int LastEnabled() const { return Step(1, -1); }

  bool Inside(int row, int col) const {
    return row >= box.row && row < box.row + box.height && col >= box.col &&
           col < box.col + box.width;
  }
  // The item at a position: between the side frames on its row, or on its
  // text where that runs over them; 0 for none.
  int ItemAt(int row, int col) const {
    const int item = row - box.row;
    if (item < 1 || item > count) return 0;
    const int text = TextCol(item);
    const bool between_frames = col > box.col && col < box.col + box.width - 1;
    const bool on_text = col >= text && col < text + static_cast<int>(m.Items[item - 1].size());
    return between_frames || on_text ? item : 0;
  }

  // The key a mouse event stands for; 0 for none. A click on an item
  // highlights it first.
  int KeyOf(const MouseEvent& e, int& sel) const {
    if (e.kind == MouseEvent::Kind::kWheelUp) return key::kExtended + key::kUp;
    if (e.kind == MouseEvent::Kind::kWheelDown) return key::kExtended + key::kDown;
    if (!LeftClick(e)) return 0;
    if (!Inside(e.row, e.col)) {
      host::UnreadMouse(e);
      return key::kEsc;
    }
    const int hit = ItemAt(e.row, e.col);
    if (hit == 0 || !Enabled(hit)) return 0;
    if (hit != sel) {
      if (sel != 0) Draw(sel, false);
      Draw(hit, true);
      sel = hit;
    }
    return key::kEnter;
  }
};

}  // namespace

void BarMenu(MenuDef& m) {
  kit::State& st = kit::GetState();
  const int count = OpenItems(m);
  if (count == 0) return;
  Bar bar(m, count);
  int sel = StartItem(m, count);
  int step = st.pending_step;
  st.pending_step = 0;
  if (step != 0) sel = bar.Wrap(sel + step);
  for (int i = 1; i <= count; ++i) bar.Draw(i, i == sel);

  auto choose = [&](int item) {
    m.Current = static_cast<int16_t>(item);
    st.bar_active = true;
  };
  if (step != 0 && st.bar_active && Flag(m, sel) == '1') {
    choose(sel);
    host::Flush();
    return;
  }

  for (;;) {
    const host::Input in = host::ReadInput();
    int k = in.key.Code();
    if (in.IsMouse()) {
      // A click on an item chooses it as its first letter would.
      const int hit = LeftClick(in.mouse) ? bar.ItemAt(in.mouse.row, in.mouse.col) : 0;
      if (hit == 0) continue;
      if (hit != sel) {
        bar.Draw(sel, false);
        bar.Draw(hit, true);
      }
      choose(hit);
      return;
    }
    int next = sel;
    if (k == key::kEnter) {
      choose(sel);
      return;
    }
    if (k == key::kEsc) {
      m.Current = 0;
      st.bar_active = false;
      return;
    }
    if (k == key::kExtended + key::kDown) {
      if (Flag(m, sel) == '1') {
        choose(sel);
        return;
      }
      continue;
    }
    if (k == key::kExtended + key::kLeft) {
      next = bar.Wrap(sel - 1);
    } else if (k == key::kExtended + key::kRight) {
      next = bar.Wrap(sel + 1);
    } else if (k == key::kExtended + key::kHome) {
      next = 1;
    } else if (k == key::kExtended + key::kEnd) {
      next = count;
    } else if (k < key::kExtended && m.HotKeys) {
      int hit = HotMatch(m, count, k, [](int) { return true; });
      if (hit != 0) {
        if (hit != sel) {
          bar.Draw(sel, false);
          bar.Draw(hit, true);
        }
        choose(hit);
        return;
      }
    }
    if (next != sel) {
      bar.Draw(sel, false);
      bar.Draw(next, true);
      sel = next;
    }
  }
}

void PullDownMenu(MenuDef& m) {
  kit::State& st = kit::GetState();
  const int count = OpenItems(m);
  if (count == 0) return;
  PullDown menu(m, count);
  int sel = StartItem(m, count);
  if (!menu.Enabled(sel)) sel = menu.Step(sel, +1);  // 0 when nothing can be chosen
  for (int i = 1; i <= count; ++i) menu.Draw(i, i == sel);

  for (;;) {
    const host::Input in = host::ReadInput();
    const int k = in.IsMouse() ? menu.KeyOf(in.mouse, sel) : in.key.Code();
    if (k == 0) continue;
    int next = sel;
    if (k == key::kEnter) {
      if (sel == 0) continue;
      m.Current = static_cast<int16_t>(sel);
      return;
    }
    if (k == key::kEsc) {
      m.Current = 0;
      st.bar_active = false;
      st.pending_step = 0;
      return;
    }
    if ((k == key::kExtended + key::kLeft || k == key::kExtended + key::kRight) && st.bar_active) {
      m.Current = 0;
      if (sel != 0) m.Last = static_cast<int16_t>(sel);
      st.pending_step = k == key::kExtended + key::kLeft ? -1 : +1;
      return;
    }
    if (sel != 0) {
      if (k == key::kExtended + key::kUp) {
        next = menu.Step(sel, -1);
      } else if (k == key::kExtended + key::kDown) {
        next = menu.Step(sel, +1);
      } else if (k == key::kExtended + key::kHome) {
        next = menu.First();
      } else if (k == key::kExtended + key::kEnd) {
        next = menu.LastEnabled();
      }
    }
    if (k < key::kExtended && m.HotKeys) {
      int hit = HotMatch(m, count, k, [&](int i) { return menu.Enabled(i); });
      if (hit != 0) {
        if (hit != sel) {
          if (sel != 0) menu.Draw(sel, false);
          menu.Draw(hit, true);
        }
        m.Current = static_cast<int16_t>(hit);
        m.Last = static_cast<int16_t>(hit);
        return;
      }
    }
    if (next != sel) {
      menu.Draw(sel, false);
      menu.Draw(next, true);
      sel = next;
    }
  }
}

}  // namespace bwq
