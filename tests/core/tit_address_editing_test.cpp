/*
 * Checks TitAddressWorkingCopy, an editable list of TableAddr entries with one entry shown at a
 * time. Add appends an object named by the count of entries before it, Commit stores fields into
 * the shown entry, and RemoveCurrent drops the shown entry but refuses to remove the last one. Add
 * and Commit mark the copy changed.
 */
#include "core/schedule/tit_address_editing.h"

#include <gtest/gtest.h>

namespace trelvo {
namespace {

std::vector<TableAddrEntry> Entries(std::initializer_list<const char*> values) {
  std::vector<TableAddrEntry> entries;
  // Builds each entry from semicolon-separated text.
  for (const char* v : values) entries.push_back(TableAddrEntry::Split(v));
  return entries;
}

std::vector<std::string> Names(const TitAddressWorkingCopy& copy) {
  std::vector<std::string> names;
  for (const auto& e : copy.entries()) names.push_back(e.XmlName());
  return names;
}

TEST(TitAddressEditingTest, AddNamesNewObjectsByTheCountBeforeThem) {
  TitAddressWorkingCopy copy(Entries({"A;1", "B;2"}));
  EXPECT_FALSE(copy.changed());
  EXPECT_EQ(copy.Add(), 2);
  EXPECT_EQ(copy.Add(), 3);
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"A", "B", "Объект 2", "Объект 3"}));
  // Join writes all nine fields, the empty ones included.
  EXPECT_EQ(copy.entries()[3].Join(), "Объект 3;;;;;;;;");
  EXPECT_TRUE(copy.changed());
}

TEST(TitAddressEditingTest, CommitStoresTheShownFieldsIntoTheEntryShown) {
  TitAddressWorkingCopy copy(Entries({"A;1", "B;2", "C;3"}));
  copy.Show(1);
  // Commit replaces the whole shown entry, and fields missing from the source become empty.
  copy.Commit(TableAddrEntry::Split("B2;22;1:2:3"));
  EXPECT_EQ(copy.entries()[1].Join(), "B2;22;1:2:3;;;;;;");
  EXPECT_EQ(copy.entries()[0].Join(), "A;1;;;;;;;");
  EXPECT_TRUE(copy.changed());
}

TEST(TitAddressEditingTest, RemoveTakesTheEntryShownAndKeepsTheLastOne) {
  TitAddressWorkingCopy copy(Entries({"A", "B", "C"}));
  copy.Show(2);
  EXPECT_TRUE(copy.RemoveCurrent());
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"A", "B"}));
  // Removing the entry at the last index shows index 0, so the next removal takes A.
  EXPECT_EQ(copy.current_index(), 0);
  EXPECT_TRUE(copy.RemoveCurrent());
  // The single entry left is kept, and false is returned.
  EXPECT_FALSE(copy.RemoveCurrent());
  EXPECT_EQ(Names(copy), (std::vector<std::string>{"B"}));
}

TEST(TitAddressEditingTest, AnEmptyTableIgnoresCommitsUntilAnObjectIsShown) {
  TitAddressWorkingCopy copy({});
  // No entry is shown yet, so the commit is dropped.
  copy.Commit(TableAddrEntry::Split("X"));
  EXPECT_TRUE(copy.entries().empty());
  // Add returns the new entry's index, here 0 because the list was empty.
  EXPECT_EQ(copy.Add(), 0);
  // The empty fields on screen belong to no object: they must not blank the new one.
  copy.Commit(TableAddrEntry{});
  EXPECT_EQ(copy.entries()[0].XmlName(), "Объект 0");
  // Once Show selects the entry, commits reach it.
  copy.Show(0);
  copy.Commit(TableAddrEntry::Split("Y"));
  EXPECT_EQ(copy.entries()[0].XmlName(), "Y");
}

}  // namespace
}  // namespace trelvo
