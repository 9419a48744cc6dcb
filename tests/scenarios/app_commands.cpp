// The menu tree and the table of commands agree: every entry the main
// editor can choose reaches a routine, and no row waits for a code that no
// entry or key returns.
#include <gtest/gtest.h>

#include <set>

#include "app/command_table.h"
#include "ui/menu_tree.h"

namespace {

void collect_codes(const MenuEntry* list, std::set<int>* codes) {
  for (const MenuEntry* e = list; e->label; ++e) {
    if (e->submenu) {
      EXPECT_EQ(e->action, nullptr) << e->label;
      collect_codes(e->submenu, codes);
    } else {
      ASSERT_NE(e->action, nullptr) << e->label;
      EXPECT_TRUE(codes->insert(e->action()).second) << e->label << " returns a code another entry returns";
    }
  }
}

TEST(CommandTable, EveryChoiceReachesARoutineAndEveryRowAChoice) {
  std::set<int> chosen;
  collect_codes(menu_tree, &chosen);
  for (const MenuKey* k = menu_keys; k->key; ++k) chosen.insert(k->action());
  chosen.insert(menu_header.exit_action());

  for (int code : chosen) {
    const CommandEntry* command = find_command(static_cast<CommandCode>(code));
    if (code == COMMAND_SCALE) {
      EXPECT_EQ(command, nullptr) << "Scale belongs to the drawing pad";
      continue;
    }
    ASSERT_NE(command, nullptr) << "code " << code;
    EXPECT_NE(command->run, nullptr) << "code " << code;
  }
  // Far past the last code, so that a row added with a new code is seen too.
  for (int code = 0; code < 1000; ++code) {
    if (find_command(static_cast<CommandCode>(code))) {
      EXPECT_EQ(chosen.count(code), 1u) << "code " << code;
    }
  }
  EXPECT_EQ(find_command(static_cast<CommandCode>(0)), nullptr);
  EXPECT_EQ(find_command(static_cast<CommandCode>(20)), nullptr);
}

}  // namespace
